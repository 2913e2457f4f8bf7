// The sprites editor's files: the archive opened and saved on its own,
// sprites saved as images (plain and aligned), export and import, and
// sprites copied from another open project.

#include "dialogrecorder.h"
#include "filebytes.h"
#include "filesizelimit.h"
#include "foundation/configman.h"
#include "promptrecorder.h"
#include "spreditfixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace spredit;

namespace {

// Sorted by name, so a test can compare the whole folder with a fixed list; a file too many fails
// as surely as a missing one.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// Writes an archive of those sprites as an SFF file.
bool writeSff(const QString& path, const QList<QSubItem>& list, uint version = 0x02000100)
{
    // A free-standing archive kept in memory, with no project or controller around it. The tests
    // use it to write files and, built the same way, to read back what the editor saved.
    QSprites s(nullptr, QStreamCacheMemory, false, -1);
    fill(&s, list);
    return s.toFile(path, version, true);
}

// Record and script for the version question. An answer of 0 means that the user cancelled, and
// each call adds the version it was offered, so the size of the list tells how often the editor
// asked.
QList<quint32> versionsAsked;
quint32 versionAnswer = 0;

// Stands in for the version dialog through the function pointer in QInterface. Without it a save
// under a new name would wait for a user.
quint32 scriptedVersion(QWidget*, quint32 current)
{
    versionsAsked << current;
    return versionAnswer;
}

void invoke(QObject* o, const char* slot)
{
    // QVERIFY in a helper marks the test as failed but returns only from the helper, so the
    // calling test goes on to its next line.
    QVERIFY(QMetaObject::invokeMethod(o, slot));
}

// A path no file can take, whoever runs the test: its folder is a file.
QString underAFile(const QTemporaryDir& dir, const QString& name)
{
    // A path below a regular file cannot be created even by a user whom file permissions do not
    // stop, which a read-only folder would not ensure. The blocker is written once and used again
    // on later calls in the same folder.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write("x");
    return blocker + QLatin1Char('/') + name;
}

} // namespace

// The Editor used here comes from spreditfixture.h and takes the list of (group, number) pairs to
// start with. Dialogs are replaced on three levels: Answers for the editor's own small dialogs,
// DialogRecorder for the file dialogs and PromptRecorder for message boxes. Without a scripted
// answer, the small dialogs count as cancelled.
class TestSpriteFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
        QInterface::chooseSpritesVersion = scriptedVersion;
    }
    void cleanupTestCase()
    {
        // The pointer is static and would outlast the test object, so it goes back to null once
        // the tests have run.
        QInterface::chooseSpritesVersion = nullptr;
        releaseDocuments();
    }
    void init()
    {
        configMan = new QConfigManager;
        configMan->loadDefaults();
        QStreamCache::release();
        QSprites::init();
        // These globals outlive a test, so the record and the answer of the previous one have to
        // be cleared here.
        versionsAsked.clear();
        versionAnswer = 0;
    }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    void imagePathFallsBack()
    {
        Editor e;
        // Each step adds a folder that wins over those set so far. The resulting order is the
        // project's spr_path, the project's proj_path, the settings' spr_path and last the
        // settings' proj_path. The project's general folder therefore beats the sprite folder from
        // the settings.
        configMan->settings[QStringLiteral("spr_path")] = QString();
        configMan->settings[QStringLiteral("proj_path")] = QStringLiteral("/c/proj");
        QCOMPARE(e.ed->imgPath(), QStringLiteral("/c/proj"));
        configMan->settings[QStringLiteral("spr_path")] = QStringLiteral("/c/spr");
        QCOMPARE(e.ed->imgPath(), QStringLiteral("/c/spr"));
        e.project->folders[QStringLiteral("proj_path")] = QStringLiteral("/p/proj");
        QCOMPARE(e.ed->imgPath(), QStringLiteral("/p/proj"));
        e.project->folders[QStringLiteral("spr_path")] = QStringLiteral("/p/spr");
        QCOMPARE(e.ed->imgPath(), QStringLiteral("/p/spr"));
    }

    // The record's choice, named prefix + "group-index.suffix".
    void saveImages_data()
    {
        QTest::addColumn<SaveItemInfo>("info");
        QTest::addColumn<QStringList>("written");
        // The fields are the mode (0 current, 1 all, 2 group), whether the numbers are limited,
        // the group, and the first and last number. The other rows put in values that must be
        // ignored: 9 to 9 without the limit for group 6, and a limit in group 6 when all are
        // saved.
        QTest::newRow("group 5, 2..4") << SaveItemInfo { 2, true, 5, 2, 4 }
                                       << QStringList { "shots_5-2.png", "shots_5-3.png",
                                              "shots_5-4.png" };
        QTest::newRow("group 6") << SaveItemInfo { 2, false, 6, 9, 9 }
                                 << QStringList { "shots_6-3.png" };
        // A single sprite takes the chosen name as it is, without a group and number behind it.
        QTest::newRow("current") << SaveItemInfo { 0, false, 5, 0, 0 }
                                 << QStringList { "shots.png" };
        QTest::newRow("all") << SaveItemInfo { 1, true, 6, 9, 9 }
                             << QStringList { "shots_5-1.png", "shots_5-2.png", "shots_5-3.png",
                                    "shots_5-4.png", "shots_5-6.png", "shots_6-3.png" };
    }
    void saveImages()
    {
        QFETCH(SaveItemInfo, info);
        QFETCH(QStringList, written);
        // (6,3) sits between sprites of group 5, so the choice has to go by group and number and
        // not by a run of neighbouring positions.
        Editor e({ { 5, 1 }, { 5, 2 }, { 5, 3 }, { 6, 3 }, { 5, 4 }, { 5, 6 } });
        QTemporaryDir dir;
        Answers dlg;
        dlg.saveItemInfo = info;
        DialogRecorder dialogs;
        dialogs.answerFile(dir.filePath(QStringLiteral("shots.png")));
        invoke(e.ed, "saveImg");
        QCOMPARE(dlg.asked, QStringList({ "saveItem 5" }));
        QCOMPARE(dialogs.last().caption, QStringLiteral("Save image..."));
        QCOMPARE(filesIn(dir.path()), written);
        // The folder the user picked is remembered in the project, where imgPath finds it first
        // the next time.
        QCOMPARE(e.project->folders.value(QStringLiteral("spr_path")), dir.path());
        QCOMPARE(QImage(dir.filePath(written.first())).size(), QSize(8, 6));
    }

    void saveImagesCancelled()
    {
        Editor e({ { 5, 1 } });
        QTemporaryDir dir;
        Answers dlg;
        DialogRecorder dialogs;
        // Nothing is scripted yet, so the choice of sprites counts as cancelled and the file
        // dialog must not open at all.
        invoke(e.ed, "saveImg");
        QCOMPARE(dialogs.count(), 0);
        dlg.saveItemInfo = SaveItemInfo { 1, false, 0, 0, 0 };
        // Now the choice is made but the file dialog is cancelled; the folder must not be
        // remembered in that case.
        dialogs.answerCancel();
        invoke(e.ed, "saveImg");
        QCOMPARE(dialogs.count(), 1);
        QVERIFY(e.project->folders.value(QStringLiteral("spr_path")).isEmpty());
    }

    // An image that cannot be written is reported, not passed over.
    void unwritableImagesAreReported_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<SaveItemInfo>("info");
        QTest::addColumn<QString>("text");
        QTest::newRow("current") << "saveImg" << SaveItemInfo { 0, false, 0, 0, 0 }
                                 << "1 image(s) could not be written.";
        QTest::newRow("all") << "saveImg" << SaveItemInfo { 1, false, 0, 0, 0 }
                             << "3 image(s) could not be written.";
        QTest::newRow("aligned group") << "saveImgAlign" << SaveItemInfo { 2, false, 5, 0, 0 }
                                       << "2 image(s) could not be written.";
    }
    void unwritableImagesAreReported()
    {
        QFETCH(QString, slot);
        QFETCH(SaveItemInfo, info);
        QFETCH(QString, text);
        Editor e({ { 5, 1 }, { 5, 2 }, { 6, 1 } });
        QTemporaryDir dir;
        Answers dlg;
        dlg.saveItemInfo = info;
        DialogRecorder dialogs;
        // The folder "gone" does not exist, so every write into it fails. The count in the message
        // must match the choice: 1 for the current sprite, 3 for all and 2 for group 5.
        dialogs.answerFile(dir.filePath(QStringLiteral("gone/x.png")));
        PromptRecorder prompts;
        prompts.answer(QPrompt::No); // the aligned save's axis question
        QVERIFY(QMetaObject::invokeMethod(e.ed, qPrintable(slot)));
        // The aligned save also asks about the axis file, so there can be more than one box; the
        // warning has to be the first of them.
        QVERIFY(prompts.count() >= 1);
        QCOMPARE(prompts.boxes().first().kind, QPrompt::Warning);
        QCOMPARE(prompts.boxes().first().text, text);
        // No files at all: neither an image nor, after the answer No, an axis file.
        QCOMPARE(filesIn(dir.path()), QStringList());
    }

    // The canvas spans the whole group whatever the interval; the axis file
    // holds two lines, the last without a line feed.
    void saveAligned()
    {
        Editor e({ { 5, 1 }, { 5, 2 }, { 5, 6 }, { 6, 20 } });
        QTemporaryDir dir;
        Answers dlg;
        // The interval 2 to 2 picks one sprite to write, while the canvas still comes from the
        // three sprites of group 5. On its own (5,2) would need just 8 x 6, not 13 x 6.
        dlg.saveItemInfo = SaveItemInfo { 2, true, 5, 2, 2 };
        DialogRecorder dialogs;
        dialogs.answerFile(dir.filePath(QStringLiteral("al.png")));
        PromptRecorder prompts;
        prompts.answer(QPrompt::Yes);
        invoke(e.ed, "saveImgAlign");
        QCOMPARE(dialogs.last().caption, QStringLiteral("Save image (aligned)..."));
        QCOMPARE(filesIn(dir.path()), QStringList({ "al_5-2.png", "axis.txt" }));
        // Axes (1,5) (2,5) (6,5) on 8 x 6 images: axis (6,5), reach (7,1).
        QCOMPARE(QImage(dir.filePath(QStringLiteral("al_5-2.png"))).size(), QSize(13, 6));
        QCOMPARE(prompts.last().title, QStringLiteral("Perfect axis"));
        QCOMPARE(prompts.last().text,
            QStringLiteral("The axis is X: 6, Y: 5. Do you want to save this information to a file?"));
        QCOMPARE(prompts.last().defaultButton, QPrompt::No);
        QCOMPARE(readAll(dir.filePath(QStringLiteral("axis.txt"))),
            QByteArray("X axis: 6\nY axis: 5"));

        // No: no axis file; all sprites share the archive's canvas.
        QTemporaryDir other;
        dlg.saveItemInfo = SaveItemInfo { 1, false, 0, 0, 0 };
        dialogs.answerFile(other.filePath(QStringLiteral("b.png")));
        prompts.answer(QPrompt::No);
        invoke(e.ed, "saveImgAlign");
        QCOMPARE(filesIn(other.path()),
            QStringList({ "b_5-1.png", "b_5-2.png", "b_5-6.png", "b_6-20.png" }));
        // Over the whole archive the largest axis is (20,6), from (6,20). To its right 8 - 1 = 7
        // columns are needed and below it 6 - 5 = 1 row, which makes 20 + 7 = 27 by 6 + 1 = 7.
        QCOMPARE(QImage(other.filePath(QStringLiteral("b_5-1.png"))).size(), QSize(27, 7));
    }

    // A character's archive keeps the name its definition gives it when
    // another file's sprites are opened into it; other projects take the
    // opened file's name.
    void openKeepsTheCharactersName_data()
    {
        QTest::addColumn<bool>("character");
        QTest::newRow("character") << true;
        QTest::newRow("stage") << false;
    }
    void openKeepsTheCharactersName()
    {
        QFETCH(bool, character);
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("kfm.sff"));
        const QString other = dir.filePath(QStringLiteral("other.sff"));
        QVERIFY(writeSff(own, { { 0, 0 } }));
        QVERIFY(writeSff(other, { { 7, 1 }, { 7, 2 } }));
        Editor e;
        e.project->setType(character ? QProjectCharacter : QProjectStage);
        QVERIFY(e.sprites()->fromFile(own));
        // The open dialog starts in the project's folder, and its dir is checked against this
        // value below.
        e.project->folders[QStringLiteral("proj_path")] = dir.path();
        DialogRecorder dialogs;
        dialogs.answerFile(other);
        invoke(e.ed, "open");
        QCOMPARE(dialogs.last().caption, QStringLiteral("Open"));
        QCOMPARE(dialogs.last().dir, dir.path());
        QCOMPARE(dialogs.last().filter, QStringLiteral("Sprites (*.sff)"));
        QCOMPARE(items(e.sprites()), QStringList({ "7,1", "7,2" }));
        // The sprites are those of the other file in both cases; only the name that a later save
        // writes to depends on the project's type.
        QCOMPARE(e.sprites()->fileName(), character ? own : other);
        QCOMPARE(e.sprites()->index(), 0);

        const QByteArray otherBytes = readAll(other);
        // Changes one sprite so that the save has something to write. The file is then read back
        // through a fresh archive, which shows both that the edit arrived and which of the two
        // files received it.
        e.sprites()->at(1)->setItemIndex(9);
        invoke(e.ed, "save");
        // The archive has a file to go to, so saving neither asks for a version nor opens a dialog
        // for the name.
        QCOMPARE(versionsAsked.size(), 0);
        QSprites check(nullptr, QStreamCacheMemory, false, -1);
        QVERIFY(check.fromFile(character ? own : other));
        QCOMPARE(items(&check), QStringList({ "7,1", "7,9" }));
        // For the character, the file that the sprites came from must stay byte for byte as it
        // was. The stage has just saved over it, so there is nothing to compare.
        if (character)
            QCOMPARE(readAll(other), otherBytes);
    }

    // A file that is not there goes the Save As way: version, check, name.
    void saveWithoutFileAsksEverything()
    {
        Editor e({ { 1, 1 } });
        e.sprites()->at(0)->setItemIndex(2);
        QTemporaryDir dir;
        Answers dlg;
        DialogRecorder dialogs;
        // An answer of 0 cancels at the first question, so no name may be asked for after it.
        versionAnswer = 0;
        invoke(e.ed, "save");
        QCOMPARE(versionsAsked.size(), 1);
        QCOMPARE(dialogs.count(), 0);

        versionAnswer = 0x01000100;
        e.project->folders[QStringLiteral("proj_path")] = dir.path();
        // The name is given without a suffix; the chosen filter supplies it, and the file becomes
        // new.sff.
        dialogs.answerFile(dir.filePath(QStringLiteral("new")), QStringLiteral("Sprites (*.sff)"));
        invoke(e.ed, "save");
        QCOMPARE(versionsAsked.size(), 2);
        QCOMPARE(dialogs.last().kind, QStdDialogs::SaveFile);
        QCOMPARE(dialogs.last().caption, QStringLiteral("Save"));
        QCOMPARE(dialogs.last().dir, dir.path());
        const QString written = dir.filePath(QStringLiteral("new.sff"));
        QCOMPARE(e.sprites()->fileName(), written);
        QCOMPARE(e.sprites()->getVersion(), 0x01000100u);
        QVERIFY(!e.sprites()->isModified());
        QSprites check(nullptr, QStreamCacheMemory, false, -1);
        QVERIFY(check.fromFile(written));
        QCOMPARE(check.getVersion(), 0x01000100u);

        // An empty archive cannot be saved: no name asked.
        Editor empty;
        empty.sprites()->setModified(true);
        PromptRecorder prompts;
        invoke(empty.ed, "saveAs");
        // Still the one dialog from the save above: for an empty archive the refusal comes as a
        // message box before any name is asked for.
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(prompts.count(), 1);
    }

    // A save or export that cannot write its file says so once, naming the
    // file, and the archive stays modified.
    void unwritableSavesAreReported_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::newRow("save") << "save";
        QTest::newRow("save as") << "saveAs";
        QTest::newRow("export") << "fileExport";
    }
    void unwritableSavesAreReported()
    {
        QFETCH(QString, slot);
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("own.sff"));
        QVERIFY(writeSff(own, { { 1, 1 } }));
        // Kept to show at the end that a failed save leaves the file on disk as it was, also when
        // that file is itself the target.
        const QByteArray before = readAll(own);
        Editor e({ { 1, 1 }, { 1, 2 } });
        e.sprites()->setFileName(own);
        e.sprites()->at(1)->setItemIndex(3);
        QVERIFY(e.sprites()->isModified());
        // Save as asks for the other version: a failed save keeps the one
        // the archive had.
        const uint version = e.sprites()->getVersion();
        // The answer is chosen to differ from the present version. If the editor set the new
        // version before writing and did not take it back on failure, the comparison at the end
        // would notice.
        versionAnswer = version == 0x01000100 ? 0x02000100 : 0x01000100;
        Answers dlg;
        dlg.expInfo = ExpDlgInfo { true, 0 };
        DialogRecorder dialogs;
        QString target = own;
        // A plain save writes to the archive's own file, which exists in a usable folder, so there
        // only the size limit makes it fail. The other two slots also get a target below a regular
        // file.
        if (slot != QLatin1String("save")) {
            target = underAFile(dir, slot == QLatin1String("saveAs") ? "x.sff" : "x.tqe");
            dialogs.answerFile(target);
        }
        PromptRecorder prompts;
        {
            // Smaller than any archive or list: the file cannot be written
            // whole, even where file rights do not hold.
            FileSizeLimit limit(16);
            QVERIFY(QMetaObject::invokeMethod(e.ed, qPrintable(slot)));
        }
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(int(prompts.last().kind), int(QPrompt::Warning));
        QVERIFY2(prompts.last().text.contains(QDir::toNativeSeparators(target)),
            qPrintable(prompts.last().text));
        QVERIFY(e.sprites()->isModified());
        QCOMPARE(e.sprites()->fileName(), own);
        QCOMPARE(e.sprites()->getVersion(), version);
        QCOMPARE(readAll(own), before);
    }

    // An export whose list is written but whose pictures are not is told too.
    void exportWithUnwritablePicturesIsReported()
    {
        Editor e({ { 3, 0 }, { 3, 1 } });
        QTemporaryDir dir;
        // A folder where the pictures go, taken by a file of each name.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("3-0.png/x")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("1-1.act/x")));
        Answers dlg;
        dlg.expInfo = ExpDlgInfo { true, 0 };
        DialogRecorder dialogs;
        dialogs.answerFile(dir.filePath(QStringLiteral("all.tqe")));
        PromptRecorder prompts;
        invoke(e.ed, "fileExport");
        // One box has to name both files; a box for each would become a flood with a large
        // archive.
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(int(prompts.last().kind), int(QPrompt::Warning));
        QVERIFY2(prompts.last().text.contains(QStringLiteral("3-0.png")),
            qPrintable(prompts.last().text));
        QVERIFY2(prompts.last().text.contains(QStringLiteral("1-1.act")),
            qPrintable(prompts.last().text));
    }

    void exportThenImport()
    {
        Editor e({ { 3, 0 }, { 3, 1 }, { 4, 0 } });
        QTemporaryDir dir;
        Answers dlg;
        DialogRecorder dialogs;
        // Without an answer for the export choice, the editor stops before it asks for a file.
        invoke(e.ed, "fileExport");
        QCOMPARE(dialogs.count(), 0);
        // The first field means everything and the second is the group to use when it is false.
        // Only (3,0) and (3,1) go into the list; (4,0) stays out, as the import below shows.
        dlg.expInfo = ExpDlgInfo { false, 3 };
        dialogs.answerFile(dir.filePath(QStringLiteral("g3")), QStringLiteral("Tarvaloom Export (*.tqe)"));
        invoke(e.ed, "fileExport");
        QCOMPARE(dialogs.last().caption, QStringLiteral("Export..."));
        QCOMPARE(dialogs.last().filter,
            QStringLiteral("Tarvaloom Export (*.tqe);;Elecbyte SprMaker 2 (*.def)"));
        const QString list = dir.filePath(QStringLiteral("g3.tqe"));
        QVERIFY(QFileInfo::exists(list));

        // Into an empty archive: from position 0, the first one current.
        Editor empty;
        dialogs.answerFile(list);
        invoke(empty.ed, "fileImport");
        QCOMPARE(dialogs.last().caption, QStringLiteral("Import..."));
        QCOMPARE(dialogs.last().filter, QStringLiteral("Tarvaloom Export (*.tqe)"));
        QCOMPARE(items(empty.sprites()), QStringList({ "3,0", "3,1" }));
        QCOMPARE(empty.sprites()->index(), 0);
        // Two sprites came in, but the import is a single undo step.
        QCOMPARE(empty.undo()->count(), 1);

        // After the current sprite, which moves onto the first imported.
        e.select(1);
        dialogs.answerFile(list);
        invoke(e.ed, "fileImport");
        QCOMPARE(items(e.sprites()), QStringList({ "3,0", "3,1", "3,0", "3,1", "4,0" }));
        QCOMPARE(e.sprites()->index(), 2);
        QCOMPARE(e.project->folders.value(QStringLiteral("spr_path")), dir.path());
    }

    void importFromAnotherProject()
    {
        Editor e({ { 0, 0 }, { 0, 1 } });
        PromptRecorder prompts;
        Answers dlg;
        // The controller has just one project at this point, so the import is refused before its
        // dialog is asked for.
        invoke(e.ed, "projImport");
        QCOMPARE(prompts.last().title, QStringLiteral("Warning"));
        QCOMPARE(prompts.last().text, QStringLiteral("You can't import from the destination project!"));
        QCOMPARE(dlg.asked, QStringList());

        QProject source;
        fill(source.sprites(), { { 5, 0 }, { 5, 1 }, { 6, 0 }, { 7, 2 } });
        source.sprites()->at(1)->setOffset(QPoint(11, 12));
        e.show({ e.project.get(), &source });
        // Empty braces set the fields to zero or false, so a test names just those it needs.
        SprImportInfo info {};
        info.source = &source;
        // Groups 5 to 6 with number 0 alone leave (5,0) and (6,0) out of the four. Adding 100
        // makes them (105,0) and (106,0), which go in after the current position 0.
        info.groupRange = true;
        info.groupFrom = 5;
        info.groupTo = 6;
        info.onlyIndexes = true;
        info.indexFrom = 0;
        info.indexTo = 0;
        info.renumber = true;
        info.add = true;
        info.addValue = 100;
        info.paletteMode = OwnPalette;
        info.paletteGroup = 1;
        info.paletteIndex = 1;
        dlg.sprImportInfo = info;
        e.select(0);
        invoke(e.ed, "projImport");
        QCOMPARE(items(e.sprites()), QStringList({ "0,0", "105,0", "106,0", "0,1" }));
        QCOMPARE(e.sprites()->index(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("Import..."));
        QCOMPARE(prompts.last().text, QStringLiteral("2 sprite(s) were imported!"));
        QCOMPARE(e.undo()->count(), 1);

        info.onlyIndexes = false;
        info.renumber = true;
        // With add off, addValue is the new group itself and not an offset, so (5,0) and (5,1)
        // become (40,0) and (40,1). They follow the current position 1, hence positions 2 and 3,
        // and the axis (11,12) set on (5,1) turns up at 3.
        info.add = false;
        info.addValue = 40;
        info.groupFrom = 5;
        info.groupTo = 5;
        dlg.sprImportInfo = info;
        invoke(e.ed, "projImport");
        QCOMPARE(items(e.sprites()).mid(2, 2), QStringList({ "40,0", "40,1" }));
        QCOMPARE(e.sprites()->at(3)->offset(), QPoint(11, 12));

        // No source sprite lies in these groups. The user is told so, and the current position and
        // the count of 2 + 2 + 2 = 6 stay as they were.
        info.groupFrom = 50;
        info.groupTo = 60;
        dlg.sprImportInfo = info;
        e.select(0);
        invoke(e.ed, "projImport");
        QCOMPARE(prompts.last().text, QStringLiteral("No sprite imported!"));
        QCOMPARE(e.sprites()->index(), 0);
        QCOMPARE(e.sprites()->count(), 6);
        // source is declared after e and is destroyed first, so it has to leave the controller
        // before the test ends.
        e.show({ e.project.get() });
    }

    // A renumbering past what the archive holds imports nothing: the
    // numbers would wrap round when saved.
    void importBeyondSixteenBitsIsRefused()
    {
        Editor e({ { 0, 0 } });
        QProject source;
        fill(source.sprites(), { { 5, 0 }, { 6, 0 } });
        e.show({ e.project.get(), &source });
        SprImportInfo info {};
        info.source = &source;
        info.renumber = true;
        info.add = true;
        // 5 + 65530 = 65535 still fits, but 6 + 65530 = 65536 does not. The whole import is
        // refused, including the sprite that would have fitted, so the archive is never left half
        // filled.
        info.addValue = 65530;
        info.paletteMode = OwnPalette;
        Answers dlg;
        dlg.sprImportInfo = info;
        PromptRecorder prompts;
        invoke(e.ed, "projImport");
        QCOMPARE(items(e.sprites()), QStringList({ "0,0" }));
        QCOMPARE(e.undo()->count(), 0);
        QVERIFY(!e.sprites()->isModified());
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(int(prompts.last().kind), int(QPrompt::Warning));
        QVERIFY2(
            prompts.last().text.contains(QStringLiteral("65535")), qPrintable(prompts.last().text));

        // Within the range it imports as before.
        info.addValue = 65529;
        dlg.sprImportInfo = info;
        invoke(e.ed, "projImport");
        QCOMPARE(items(e.sprites()), QStringList({ "0,0", "65534,0", "65535,0" }));
        e.show({ e.project.get() });
    }

    // An import of thousands of sprites is a long job: it shows its progress
    // and Cancel stops it after the sprite being imported, keeping what came
    // in as one step to undo.
    void importFromAnotherProjectShowsProgressAndStops_data()
    {
        QTest::addColumn<int>("cancelAt"); // -1: never
        QTest::addColumn<int>("imported");
        QTest::newRow("to the end") << -1 << 30;
        QTest::newRow("cancelled at the start") << 0 << 0;
        QTest::newRow("cancelled midway") << 12 << 12;
    }
    void importFromAnotherProjectShowsProgressAndStops()
    {
        QFETCH(int, cancelAt);
        QFETCH(int, imported);
        Editor e({ { 0, 0 } });
        QProject source;
        QList<QSubItem> theirs;
        // Thirty sprites in groups 5 to 7 with numbers 0 to 9, so the group and number of the last
        // one to arrive tell exactly how far the import got.
        for (int i = 0; i < 30; ++i)
            theirs << QSubItem(5 + i / 10, i % 10);
        fill(source.sprites(), theirs);
        e.show({ e.project.get(), &source });
        Answers dlg;
        dlg.importEverySprite(&source);
        PromptRecorder prompts;
        QList<uint> positions;
        QStringList windows;
        // The signal comes from within the import, which makes it the moment to look at the
        // progress window and press its button. The call at position 0 is recorded as the maximum,
        // so the first entry is the total, 30.
        connect(e.sprites(), &QSprites::progress, this, [&](uint pos, uint max, bool&) {
            positions << (pos == 0 ? max : pos);
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* p = qobject_cast<QProgressDialog*>(w);
                if (!p)
                    continue;
                auto* cancel = p->findChild<QPushButton*>();
                windows << p->windowTitle() + QStringLiteral(" cancel:%1").arg(cancel != nullptr);
                // Clicks the button as a user would and leaves the signal's bool argument alone. A
                // click at position 12 must leave 12 sprites imported, and one at 0 none.
                if (cancel && int(pos) == cancelAt)
                    cancel->click();
            }
        });
        invoke(e.ed, "projImport");
        QVERIFY(!positions.isEmpty());
        QCOMPARE(positions.first(), 30u);
        QCOMPARE(windows.first(), QStringLiteral("Importing sprites... cancel:1"));
        // The archive had one sprite to begin with, so the imported ones fill positions 1 to
        // imported. For 12 the last is (5 + 11 / 10, 11 % 10) = (6,1).
        QCOMPARE(e.sprites()->count(), 1 + imported);
        if (imported > 0) {
            QCOMPARE(prompts.last().text, QStringLiteral("%1 sprite(s) were imported!").arg(imported));
            QCOMPARE(items(e.sprites()).at(imported), QStringLiteral("%1,%2")
                                                          .arg(5 + (imported - 1) / 10)
                                                          .arg((imported - 1) % 10));
            QCOMPARE(e.undo()->count(), 1);
        } else {
            QCOMPARE(prompts.last().text, QStringLiteral("No sprite imported!"));
            // An import cancelled before the first sprite must not leave an empty step on the undo
            // stack.
            QCOMPARE(e.undo()->count(), 0);
        }
        // The progress window has to be gone whether the import ran to its end or was stopped.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QProgressDialog*>(w));
        e.show({ e.project.get() });
    }
};

QTEST_MAIN(TestSpriteFiles)
#include "tests/app/moc_shellfixture.cpp"
#include "tst_sprfiles.moc"
