/*
 * Checks how QLanguageManager lists language packs, activates one and keeps the application's
 * translators in step with it. The tests build packs in a temporary folder from an info.xml and
 * compiled translations, then translate one known text to see which translators are installed. A
 * signal spy counts the announced changes alongside. Most of the behaviour depends on the active
 * id, the installed translators and the signal, which do not always change together.
 */
#include "filebytes.h"
#include "managers/langman.h"
#include "promptrecorder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifndef TQ_TEST_QM_DIR
// With an empty folder name the lookup in init() becomes "/first.qm", so tests that need
// translations are skipped when that file does not exist.
#define TQ_TEST_QM_DIR ""
#endif

class TestLangMan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { delete dir; }

    void listsPacks();
    void theShippedPackIsListed();
    void activatesInNameOrder();
    void unlistedIdsChangeNothing_data();
    void unlistedIdsChangeNothing();
    void packWithoutTranslations();
    void updateAndDestructionKeepTranslatorsInStep();

private:
    void makePack(const QString& id, const QByteArray& info, const QStringList& qm = {});
    // translate() returns the source text when no installed translator knows it, so "Hello" means
    // that no translation for it is in force.
    QString hello() const { return QCoreApplication::translate("TestLanguages", "Hello"); }
    QTemporaryDir* dir = nullptr;
};

void TestLangMan::init()
{
    dir = new QTemporaryDir;
    QVERIFY(dir->isValid());
    const QByteArray test = QTest::currentTestFunction();
    // These two tests copy no compiled translations, so they can run without lrelease.
    if (test != "listsPacks" && test != "theShippedPackIsListed"
        && !QFile::exists(QStringLiteral(TQ_TEST_QM_DIR "/first.qm")))
        QSKIP("the test translations were not built (lrelease not found)");
}

static QByteArray info(const char* name)
{
    return QByteArray("<?xml version=\"1.0\"?>\n<language>\n    <name value=\"") + name
           + "\"/>\n</language>\n";
}

// `qm` names compiled translation files of the test build, each optionally
// renamed as "source:target".
void TestLangMan::makePack(const QString& id, const QByteArray& bytes, const QStringList& qm)
{
    QVERIFY(QDir(dir->path()).mkpath(id));
    // A null array makes a pack without info.xml.
    if (!bytes.isNull())
        QVERIFY(writeFile(dir->filePath(id + "/info.xml"), bytes));
    for (const QString& entry : qm) {
        const QString source = entry.section(':', 0, 0);
        // "first.qm:notes.txt" copies first.qm under the name notes.txt. An entry without a colon
        // keeps its name.
        const QString target = entry.contains(':') ? entry.section(':', 1) : source;
        // QFile::copy() does not overwrite, so a target name may be used once per pack folder.
        QVERIFY(QFile::copy(QStringLiteral(TQ_TEST_QM_DIR "/") + source,
                            dir->filePath(id + '/' + target)));
    }
}

void TestLangMan::listsPacks()
{
    makePack(".hidden", info("Hidden"));
    // Nested elements count as well, and a later name replaces an earlier one: "Deutsch" inside
    // about gives way to "German", while the nested author "A" stays.
    makePack("de", "<language><about><name value=\"Deutsch\"/><author value=\"A\"/></about>"
                   "<contact value=\"a@b\"/><name value=\"German\"/><other value=\"x\"/></language>");
    makePack("noinfo", QByteArray());
    makePack("wrongroot", "<pack><name value=\"Wrong\"/></pack>");
    makePack("noname", "<language><author value=\"Someone\"/></language>");
    makePack("broken", "<language><name value=\"Broken\"/><author value=</language>");

    PromptRecorder prompts;
    QLanguageManager langs(qApp, dir->path());
    // Listed are broken, de and noname. A pack needs an info.xml with the language root, but
    // neither a name nor a well-formed end: what was read before the error is kept.
    QCOMPARE(langs.count(), 3);
    QCOMPARE(langs.id(0), QString("broken"));
    QCOMPARE(langs.id(1), QString("de"));
    QCOMPARE(langs.id(2), QString("noname"));
    QVERIFY(langs.id(-1).isNull());
    QVERIFY(langs.id(3).isNull());
    QCOMPARE(langs.find("de"), 1);
    // Ids are compared with their letter case, and -1 stands for not found.
    QCOMPARE(langs.find("DE"), -1);
    QCOMPARE(langs.find(".hidden"), -1);

    const QLanguageInfo* de = langs[1];
    QCOMPARE(de->name, QString("German"));
    QCOMPARE(de->author, QString("A"));
    QCOMPARE(de->contact, QString("a@b"));
    QVERIFY(langs[2]->name.isNull());
    QCOMPARE(langs[2]->author, QString("Someone"));
    QCOMPARE(langs[0]->name, QString("Broken"));
    // The prompt comes from "broken". The missing info.xml and the foreign root are passed over
    // without one.
    QCOMPARE(prompts.count(), 1);
    QCOMPARE(prompts.last().title, QString("XML Error"));
}

void TestLangMan::theShippedPackIsListed()
{
    QLanguageManager langs(qApp, QStringLiteral(TQ_SOURCE_DIR "/data/languages"));
    const int i = langs.find("en-us");
    // Its position is left open, since other packs in the folder may sort before it.
    QVERIFY(i >= 0);
    QCOMPARE(langs[i]->name, QString("English"));
    QSignalSpy changed(&langs, &QLanguageManager::langChanged);
    langs.setActive("en-us");
    QCOMPARE(changed.size(), 1);
}

void TestLangMan::activatesInNameOrder()
{
    makePack("de", info("Deutsch"), {"first.qm", "second.qm", "first.qm:notes.txt"});
    makePack("caps", info("Caps"), {"first.qm:MAIN.QM"});
    QLanguageManager langs(qApp, dir->path());
    QSignalSpy changed(&langs, &QLanguageManager::langChanged);

    langs.setActive("de");
    QCOMPARE(langs.activeId(), QString("de"));
    QCOMPARE(changed.size(), 1);
    // Qt asks the translator installed last first. Files are loaded in name order, so second.qm
    // overrides first.qm where both have the text.
    QCOMPARE(hello(), QString("Hallo (second)"));
    // Falls through to first.qm, which shows that both files are installed at once.
    QCOMPARE(QCoreApplication::translate("TestLanguages", "Only first"), QString("Nur im ersten"));

    // Again: everything is reloaded and the change announced once more.
    langs.setActive("de");
    QCOMPARE(changed.size(), 2);
    QCOMPARE(hello(), QString("Hallo (second)"));

    langs.setActive("caps");
    QCOMPARE(changed.size(), 3);
    // The pack's one file is MAIN.QM, so the suffix is matched whatever its letter case.
    QCOMPARE(hello(), QString("Hallo (first)"));
}

void TestLangMan::unlistedIdsChangeNothing_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("unknown") << "fr";
    QTest::newRow("letter case") << "DE";
    QTest::newRow("a path out of the folder") << "../outside";
    QTest::newRow("a nested path") << "de/sub";
    QTest::newRow("empty") << "";
}

void TestLangMan::unlistedIdsChangeNothing()
{
    QFETCH(QString, id);
    makePack("de", info("Deutsch"), {"first.qm"});
    // A pack beside the languages folder, reachable only through "..".
    QVERIFY(QDir(dir->path()).mkpath("outside"));
    QVERIFY(QFile::copy(QStringLiteral(TQ_TEST_QM_DIR "/second.qm"),
                        dir->filePath("outside/x.qm")));
    QVERIFY(QDir(dir->path()).mkpath("de/sub"));
    QLanguageManager langs(qApp, dir->path() + "/.");
    langs.setActive("de");
    // Attached after "de" is activated, so that signal is not counted.
    QSignalSpy changed(&langs, &QLanguageManager::langChanged);
    langs.setActive(id);
    // The active id is emptied, yet the translators of "de" stay installed and nothing is
    // announced. Code that reads activeId() must not take an empty id to mean untranslated text.
    QVERIFY(langs.activeId().isEmpty());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(hello(), QString("Hallo (first)"));
}

void TestLangMan::packWithoutTranslations()
{
    makePack("de", info("Deutsch"), {"first.qm"});
    makePack("en-us", info("English"));
    QLanguageManager langs(qApp, dir->path());
    langs.setActive("de");
    QCOMPARE(hello(), QString("Hallo (first)"));
    QSignalSpy changed(&langs, &QLanguageManager::langChanged);
    // A listed pack without translation files is still a valid choice: the old translators go, the
    // texts return to their source form and the change is announced.
    langs.setActive("en-us");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(hello(), QString("Hello"));
}

void TestLangMan::updateAndDestructionKeepTranslatorsInStep()
{
    makePack("de", info("Deutsch"), {"first.qm"});
    {
        // The inner block ends the manager's life before the last check, which looks at the
        // translators after its destructor has run.
        QLanguageManager langs(qApp, dir->path());
        // Nothing is active at first, so nothing is installed.
        QVERIFY(langs.activeId().isEmpty());
        QCOMPARE(hello(), QString("Hello"));
        langs.setActive("de");

        // A second file arrives; listing again activates the pack again.
        QVERIFY(QFile::copy(QStringLiteral(TQ_TEST_QM_DIR "/second.qm"),
                            dir->filePath("de/second.qm")));
        QSignalSpy changed(&langs, &QLanguageManager::langChanged);
        langs.update();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(hello(), QString("Hallo (second)"));

        // Gone from the folder: listed no more, its translations removed by
        // the new listing, and no change announced.
        QVERIFY(QDir(dir->filePath("de")).removeRecursively());
        langs.update();
        QCOMPARE(langs.count(), 0);
        QVERIFY(langs.activeId().isEmpty());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(hello(), QString("Hello"));

        makePack("de", info("Deutsch"), {"first.qm"});
        langs.update();
        // Needed after update(), because the active id was lost when the pack vanished. Its return
        // to the list does not activate it again.
        langs.setActive("de");
        QCOMPARE(hello(), QString("Hallo (first)"));
    }
    // The manager takes its translations with it.
    QCOMPARE(hello(), QString("Hello"));
}

QTEST_MAIN(TestLangMan)
#include "tst_langman.moc"
