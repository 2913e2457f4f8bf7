/*
 * Checks the numbered interface texts that QTranslationUnit hands out: the label, tool tip and
 * What's This text of a number, with and without a translator installed. The table rows and the
 * loop over the number range run untranslated. The translation test installs a recording
 * translator for its own duration and removes it again, so that later tests see the source texts.
 * The last test puts the texts of one number on a QMenu, which is why main builds a QApplication.
 */
#include "foundation/trunit.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace {

// Answers a few texts of the "QTranslationUnit" context and records every
// lookup, so the tests see which source texts reach the translator.
class FakeTranslator : public QTranslator
{
public:
    // A null QString tells Qt that this translator has no answer, and Qt then falls back to the
    // source text. The method is const in QTranslator, so the record is kept in mutable members.
    QString translate(
        const char* context, const char* source, const char* disambiguation, int) const override
    {
        // Lookups of other contexts arrive here too. They are kept out of the record so that they
        // cannot disturb the checks on it.
        if (QByteArray(context) != "QTranslationUnit")
            return QString();
        lookups.append(source);
        if (disambiguation && *disambiguation)
            disambiguated = true;
        static const QHash<QByteArray, QString> answers {
            { "New", "Nuevo" },
            { "X:", "Equis:" },
            { "Move the sprite 1px to the left", "Mover el sprite 1px a la izquierda" },
            { "Clipboard container", "Portapapeles" },
        };
        // A source text that is not a key gives a null QString, so "New file (current editor)"
        // stays as it is.
        return answers.value(source);
    }
    // The base class calls itself empty while no translation file is loaded; the answers of this
    // one are in code.
    bool isEmpty() const override { return false; }

    mutable QList<QByteArray> lookups;
    mutable bool disambiguated = false;
};

} // namespace

class TestTrUnit : public QObject
{
    Q_OBJECT
private slots:
    void lookups_data();
    void lookups();
    void everyNumberHasTexts();
    void translation();
    void menu();
};

// A number can have texts of its own, take its label or tip from another number, or have no tip.
// In the last case the tip equals the label: 24 gives "Clipboard container" twice.
void TestTrUnit::lookups_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("first") << 0 << "New"
                           << "Create a new project";
    QTest::newRow("reused text, own tip") << 49 << "New"
                                          << "New file (current editor)";
    QTest::newRow("reused text and tip") << 176 << "Move 1px to the left"
                                         << "Move the sprite 1px to the left";
    QTest::newRow("reused tip of another text")
        << 423 << "Open"
        << "Define new colors to the palette from a file...";
    QTest::newRow("reuse of a later number") << 259 << "BG controllers"
                                             << "BG controllers";
    QTest::newRow("no tip of its own") << 24 << "Clipboard container"
                                       << "Clipboard container";
    QTest::newRow("tip equal to the text") << 114 << "Previous sprite"
                                           << "Previous sprite";
    QTest::newRow("same text, other tip") << 391 << "Previous sprite"
                                          << "Open the previous sprite";
    // The source text is also the key a translator searches by, so it has to match to the
    // character, double space included.
    QTest::newRow("typo kept in tip, two spaces") << 42 << "Open recent"
                                                  << "Open a recent  project";
    QTest::newRow("typo kept in tip") << 58 << "Go to line..."
                                      << "Go to the specifed line";
    QTest::newRow("typo kept in text") << 378 << "Send selectied colors to the right palette"
                                       << "Send selectied colors to the right palette";
    QTest::newRow("never translated") << 334 << "X:"
                                      << "X:";
    QTest::newRow("last") << 436 << "Run"
                          << "Run";
    // 436 is the last number with texts. A number past either end gives empty strings.
    QTest::newRow("above the table") << 437 << ""
                                     << "";
    QTest::newRow("negative") << -1 << ""
                              << "";
}

void TestTrUnit::lookups()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QCOMPARE(QTranslationUnit::trText(id), text);
    QCOMPARE(QTranslationUnit::trToolTip(id), toolTip);
    // Stays empty even for numbers that have a label and a tip. QCOMPARE treats a null and an
    // empty QString as equal.
    QCOMPARE(QTranslationUnit::trWhatIsThis(id), QString());
}

void TestTrUnit::everyNumberHasTexts()
{
    // Catches holes and broken references in the table.
    for (int id = 0; id <= 436; ++id) {
        // The loop has no data row to name the failing case, so the number is passed as the
        // message.
        QVERIFY2(!QTranslationUnit::trText(id).isEmpty(), qPrintable(QString::number(id)));
        QVERIFY2(!QTranslationUnit::trToolTip(id).isEmpty(), qPrintable(QString::number(id)));
    }
    QCOMPARE(QTranslationUnit::trText(176), QTranslationUnit::trText(97));
    QCOMPARE(QTranslationUnit::trToolTip(176), QTranslationUnit::trToolTip(97));
}

void TestTrUnit::translation()
{
    FakeTranslator translator;
    QCoreApplication::installTranslator(&translator);

    QCOMPARE(QTranslationUnit::trText(0), QString("Nuevo"));
    QCOMPARE(QTranslationUnit::trText(49), QString("Nuevo")); // through the text of 0
    QCOMPARE(QTranslationUnit::trToolTip(49), QString("New file (current editor)"));
    // 176 takes its tip from another number, and the borrowed tip must pass through the translator
    // as well.
    QCOMPARE(QTranslationUnit::trToolTip(176), QString("Mover el sprite 1px a la izquierda"));
    // 24 has no tip, so the label stands in for it, and in its translated form.
    QCOMPARE(QTranslationUnit::trToolTip(24), QString("Portapapeles"));

    // Drops the earlier lookups, so the check below covers 334 alone. The translator has an answer
    // for "X:", so a lookup would change the result as well as the list.
    translator.lookups.clear();
    QCOMPARE(QTranslationUnit::trText(334), QString("X:"));
    QCOMPARE(QTranslationUnit::trToolTip(334), QString("X:"));
    QVERIFY(!translator.lookups.contains("X:"));
    // The flag is not reset along with the list, so this covers the earlier lookups of the test
    // too.
    QVERIFY(!translator.disambiguated);

    QCoreApplication::removeTranslator(&translator);
    // Texts are looked up at the time of the call, not kept: number 0 was "Nuevo" above and is
    // "New" again.
    QCOMPARE(QTranslationUnit::trText(0), QString("New"));
}

void TestTrUnit::menu()
{
    QMenu menu;
    // Without an old value the empty What's This below would prove nothing, because a new menu has
    // none anyway.
    menu.setWhatsThis("old");
    QTranslationUnit::trMenu(&menu, 42);
    QCOMPARE(menu.title(), QString("Open recent"));
    QCOMPARE(menu.toolTip(), QString("Open a recent  project"));
    QCOMPARE(menu.statusTip(), QString("Open a recent  project"));
    QCOMPARE(menu.whatsThis(), QString());
    QTranslationUnit::trMenu(nullptr, 42); // no menu, nothing happens
}

// The test links the widgets only through the foundation library, so
// QTEST_MAIN would not make the QApplication that a QMenu needs.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestTrUnit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_trunit.moc"
