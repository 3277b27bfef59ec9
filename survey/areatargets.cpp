/*
 * Derives an area's targets from its task area's and keeps the task presets: a few shipped ones
 * plus the user's tab-separated file. ReadTaskPresets turns the file's bytes into presets and the
 * numbers of the lines it skipped. MergedTaskPresets lays those presets over the shipped ones.
 * TaskPresetBytes writes presets back in the format ReadTaskPresets reads, with a leading '#' line
 * that the reader skips.
 */
#include "survey/areatargets.h"

#include "common/csvfields.h"

#include <QList>
#include <cmath>

// The thresholds are tested from the highest down, so the first match wins: 600 gives 300, 200
// gives 150, and 150 stays 150.
double SurroundingMean(double taskMean)
{
    if (taskMean >= 750) return 500;
    if (taskMean >= 500) return 300;
    if (taskMean >= 300) return 200;
    if (taskMean >= 200) return 150;
    return taskMean;
}

tAreaTargets DerivedTargets(tAreaRole role, const tAreaTargets& task)
{
    switch (role) {
    case tAreaRole::General:
        return {};
    case tAreaRole::Task:
        return task;
    case tAreaRole::Surrounding:
        return {task.Mean ? std::optional<double>(SurroundingMean(*task.Mean)) : std::nullopt,
                kSurroundingU0};
    case tAreaRole::Background:
        // The background takes a third of the surrounding's mean: a task of 500 gives a
        // surrounding of 300 and a background of 100.
        return {task.Mean ? std::optional<double>(SurroundingMean(*task.Mean) * kBackgroundShare)
                          : std::nullopt,
                kBackgroundU0};
    }
    return {};
}

std::vector<tTaskPreset> ShippedTaskPresets()
{
    // EN 12464-1, offices and circulation areas.
    const auto preset = [](const char* german, double mean, double u0, const char* key) {
        return tTaskPreset{QString::fromUtf8(german), mean, u0, QString::fromLatin1(key)};
    };
    return {
        preset("Schreiben, Lesen, Datenverarbeitung", 500, 0.60, "taskWritingPreset"),
        preset("Technisches Zeichnen", 750, 0.70, "taskDrawingPreset"),
        preset("CAD-Arbeitsplätze", 500, 0.60, "taskCadPreset"),
        preset("Konferenz- und Besprechungsräume", 500, 0.60, "taskMeetingPreset"),
        preset("Empfangstheke", 300, 0.60, "taskReceptionPreset"),
        preset("Ablegen, Kopieren", 300, 0.40, "taskFilingPreset"),
        preset("Archive", 200, 0.40, "taskArchivePreset"),
        preset("Flure und Verkehrswege", 100, 0.40, "taskCorridorPreset"),
    };
}

namespace {

constexpr int kMaxPresetName = 200;

std::optional<double> PresetNumber(const QByteArray& text)
{
    QByteArray t = text.trimmed();
    t.replace(',', '.'); // as typed in a German editor
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Text that is not a number, or that is infinite or NaN, gives nullopt. The caller turns that
    // into 0, which the checks below then reject.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

tPresetFileResult ReadTaskPresets(const QByteArray& bytes)
{
    tPresetFileResult result;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith('#')) continue;
        const QList<QByteArray> fields = line.split('\t');
        tTaskPreset preset;
        // A line that does not have exactly three tab-separated fields keeps an empty name, so it
        // is counted as a bad line.
        if (fields.size() == 3) {
            preset.Name = QString::fromUtf8(fields[0]).trimmed();
            preset.Mean = PresetNumber(fields[1]).value_or(0);
            preset.U0 = PresetNumber(fields[2]).value_or(0);
        }
        if (preset.Name.isEmpty() || preset.Name.size() > kMaxPresetName || !(preset.Mean > 0) ||
            !ValidRequiredU0(preset.U0)) {
            // Line numbers count every line of the file, blank and comment lines included,
            // starting at 1.
            result.BadLines.push_back(int(i + 1));
            continue;
        }
        const QString& name = preset.Name;
        bool replaced = false;
        // A repeated name overwrites the earlier preset in its place, so the list keeps the
        // position of the name's first line.
        for (tTaskPreset& p : result.Presets)
            if (p.Name == name) replaced = (p = preset, true);
        if (!replaced) result.Presets.push_back(preset);
    }
    return result;
}

QByteArray TaskPresetBytes(const std::vector<tTaskPreset>& presets)
{
    QByteArray out = "# Quirrel2 survey tasks: name<TAB>maintained illuminance Em in lx<TAB>U0\n";
    for (const tTaskPreset& p : presets) {
        QString name = p.Name;
        // Tabs and line breaks in a name become spaces, so each preset stays one line of three
        // fields. The Key is not written out.
        name.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        out += name.toUtf8() + '\t' + ShortestNumber(p.Mean).toUtf8() + '\t' +
               ShortestNumber(p.U0).toUtf8() + '\n';
    }
    return out;
}

std::vector<tTaskPreset> MergedTaskPresets(const std::vector<tTaskPreset>& user)
{
    std::vector<tTaskPreset> merged = ShippedTaskPresets();
    for (const tTaskPreset& u : user) {
        bool replaced = false;
        for (tTaskPreset& p : merged) {
            // A user preset matches a shipped one by its German name or by its key. The loop does
            // not stop at the first match, so every shipped preset that matches is replaced.
            if (p.Name != u.Name && (p.Key.isEmpty() || p.Key != u.Name)) continue;
            p = tTaskPreset{u.Name, u.Mean, u.U0, p.Key};
            replaced = true;
        }
        if (!replaced) merged.push_back(u);
    }
    return merged;
}
