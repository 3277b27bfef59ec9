// The field readers of the survey's and the emergency record's JSON files, and the few writers
// they share. A reader takes nothing on trust: the first field that is missing, of another type
// or out of range ends it, named by its path ("areas[0].cells[3].value") in the file's own
// result (its Error and Field), through the error's MissingField, WrongType and BadValue.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cmath>
#include <cstdint>
#include <optional>

// The longest name-like text a file holds.
constexpr int kMaxJsonTextLength = 1000;
// Below this a double rounds to a finite float. The float maximum's shortest text,
// 3.4028235e+38, lies a little above the float maximum as a double and must read back to it;
// from halfway to 2^128 on the float would be infinite.
constexpr double kFloatHalfwayToInfinity = 0x1.ffffffp127;

// "path.key", or "key" at the top.
QString JsonPath(const QString& path, const char* key);
// The number, or null for none.
QJsonValue OptionalJson(const std::optional<double>& value);
QJsonValue OptionalJson(const std::optional<int64_t>& value);

// The readers of one file's fields; tResult holds the file's Error and Field.
template <class tResult> class tJsonFields {
public:
    using tError = decltype(tResult::Error);

    explicit tJsonFields(tResult& result) : R(result) {}

    bool Fail(tError error, const QString& field)
    {
        R.Error = error;
        R.Field = field;
        return false;
    }

    static QString Path(const QString& path, const char* key) { return JsonPath(path, key); }

    bool Field(const QJsonObject& o, const QString& path, const char* key, QJsonValue& v)
    {
        const auto it = o.constFind(QLatin1String(key));
        if (it == o.constEnd()) return Fail(tError::MissingField, Path(path, key));
        v = *it;
        return true;
    }

    // A finite number; field names it.
    bool Number(const QJsonValue& v, const QString& field, double& out)
    {
        if (!v.isDouble()) return Fail(tError::WrongType, field);
        out = v.toDouble();
        if (!std::isfinite(out)) return Fail(tError::BadValue, field);
        return true;
    }

    bool Number(const QJsonObject& o, const QString& path, const char* key, double& out)
    {
        QJsonValue v;
        return Field(o, path, key, v) && Number(v, Path(path, key), out);
    }

    // A whole number: a count or position as an int (up to 1e9 either way), a time in
    // milliseconds as an int64_t (up to 2^53 either way: beyond, a double holds no exact
    // integer).
    bool Integer(const QJsonValue& v, const QString& field, int64_t& out)
    {
        return Whole(v, field, 9007199254740992.0, out);
    }

    bool Integer(const QJsonValue& v, const QString& field, int& out)
    {
        int64_t whole = 0;
        if (!Whole(v, field, 1e9, whole)) return false;
        out = int(whole);
        return true;
    }

    template <class tInteger>
    bool Integer(const QJsonObject& o, const QString& path, const char* key, tInteger& out)
    {
        QJsonValue v;
        return Field(o, path, key, v) && Integer(v, Path(path, key), out);
    }

    // The field, of the given type.
    bool Typed(const QJsonObject& o, const QString& path, const char* key, QJsonValue::Type type,
               QJsonValue& v)
    {
        if (!Field(o, path, key, v)) return false;
        if (v.type() != type) return Fail(tError::WrongType, Path(path, key));
        return true;
    }

    bool Text(const QJsonObject& o, const QString& path, const char* key, QString& out,
              qsizetype longest = kMaxJsonTextLength)
    {
        QJsonValue v;
        if (!Typed(o, path, key, QJsonValue::String, v)) return false;
        out = v.toString();
        if (out.size() > longest) return Fail(tError::BadValue, Path(path, key));
        return true;
    }

    bool Bool(const QJsonObject& o, const QString& path, const char* key, bool& out)
    {
        QJsonValue v;
        return Typed(o, path, key, QJsonValue::Bool, v) && (out = v.toBool(), true);
    }

    bool Object(const QJsonObject& o, const QString& path, const char* key, QJsonObject& out)
    {
        QJsonValue v;
        return Typed(o, path, key, QJsonValue::Object, v) && (out = v.toObject(), true);
    }

    bool Array(const QJsonObject& o, const QString& path, const char* key, QJsonArray& out)
    {
        QJsonValue v;
        return Typed(o, path, key, QJsonValue::Array, v) && (out = v.toArray(), true);
    }

    // The file's "format" mark and its "version", from 1 to newest: a file of another format
    // fails with notFormat, a newer one with NewerVersion naming the version.
    template <class tInteger>
    bool Version(const QJsonObject& root, const QString& format, tError notFormat, int newest,
                 tInteger& version)
    {
        const auto mark = root.constFind(QStringLiteral("format"));
        if (mark == root.constEnd() || mark->toString() != format)
            return Fail(notFormat, QStringLiteral("format"));
        if (!Integer(root, {}, "version", version)) return false;
        if (version > newest) return Fail(tError::NewerVersion, QString::number(version));
        if (version < 1) return Fail(tError::BadValue, QStringLiteral("version"));
        return true;
    }

protected:
    tResult& R;

private:
    bool Whole(const QJsonValue& v, const QString& field, double most, int64_t& out)
    {
        double d = 0;
        if (!Number(v, field, d)) return false;
        if (d != std::floor(d)) return Fail(tError::WrongType, field);
        if (std::fabs(d) > most) return Fail(tError::BadValue, field);
        out = v.toInteger(int64_t(d));
        return true;
    }
};

// A file's bytes as a JSON object, for its reader: false, with the result's Error TooLarge or
// NotJson, when they are more than most bytes or no JSON object.
template <class tResult>
bool JsonFileRoot(const QByteArray& bytes, qsizetype most, tResult& result, QJsonObject& root)
{
    using tError = decltype(tResult::Error);
    if (bytes.size() > most) {
        result.Error = tError::TooLarge;
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        result.Error = tError::NotJson;
        return false;
    }
    root = doc.object();
    return true;
}
