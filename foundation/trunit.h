#pragma once

#include <QObject>
#include <QString>

class QMenu;

// Number of a user-visible text of the main window: 0 to 436. Action records
// and control descriptions store these numbers.
using QTranslationID = int;

// The table of UI texts looked up by number. Each text is translated in the
// context "QTranslationUnit", so an installed language pack replaces it; the
// same number also gives a tool tip. The action manager holds the instance.
class QTranslationUnit : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The translated text; empty above 436. "X:" and "Y:" (334, 335) are
    // never translated.
    static QString trText(QTranslationID id);
    // The translated tool tip; the text itself where no tool tip of its own.
    static QString trToolTip(QTranslationID id);
    static QString trWhatIsThis(QTranslationID id);
    // Title, tool tip and status tip of a menu from one number.
    static void trMenu(QMenu* menu, QTranslationID id);
};
