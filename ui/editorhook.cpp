/*
 * Lets a Ctrl+F2 key release on a watched form, or on any child widget it has when watching
 * starts, open the form editor through a replaceable hook. Auto-repeated releases are ignored. The
 * default hook passes the form and the forms language file twice.
 */
#include "ui/editorhook.h"

#include "ui/formeditor.h"
#include "i18n/language.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

// A global so that another opener can take its place. When it is left empty, Ctrl+F2 opens nothing
// but is still consumed.
std::function<void(QWidget* form)> OpenFormEditorHook = [](QWidget* form) {
    OpenFormEditor(form, FormsLanguageFile(), FormsLanguageFile());
};

namespace {

class tEditorKeyFilter : public QObject {
public:
    explicit tEditorKeyFilter(QWidget* form) : QObject(form), FForm(form) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyRelease) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only the release of Ctrl+F2 counts; Ctrl may be held with other modifiers.
        if (key->key() != Qt::Key_F2 || !(key->modifiers() & Qt::ControlModifier) ||
            key->isAutoRepeat())
            return false;
        if (OpenFormEditorHook) OpenFormEditorHook(FForm);
        return true;
    }

private:
    QWidget* FForm;
};

} // namespace

void WatchFormEditorKey(QWidget* form)
{
    // The filter is parented to the form, so it is deleted with it. Children added after this call
    // are not watched.
    auto* filter = new tEditorKeyFilter(form);
    form->installEventFilter(filter);
    for (QWidget* child : form->findChildren<QWidget*>())
        child->installEventFilter(filter);
}
