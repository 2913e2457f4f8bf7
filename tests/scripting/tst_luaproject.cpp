// The project interface of scripts over a copy of a real character: the
// globals, edits that undo like an editor's, positions past the end, the
// checks that turn a number or name the files cannot hold into a Lua error
// with nothing changed, references to removed sprites, palettes and text
// lines, and reads and copies that leave the project as it was when they
// fail.

#include "editormain.h"
#include "../app/shellfixture.h"
#include "corpus.h"
#include "foundation/configman.h"
#include "foundation/txtutils.h"
#include "managers/scriptman.h"
#include "mugen/anim.h"
#include "mugen/cmd.h"
#include "mugen/def.h"
#include "mugen/proj.h"
#include "mugen/spr.h"
#include "mugen/startup.h"
#include "promptrecorder.h"
#include "render/sprrender.h"
#include "scripting/script.h"
#include "text/syntaxeditor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QUndoStack>

#include <climits>
#include <luabind/luabind.hpp>
#include <memory>

namespace {

// Scripts cannot make an image above the binding's size limit; the
// project's own checks of such images need one.
QImage testImage(int width, int height, int format)
{
    // The format number is cast without a check, so a script names it by Qt's value. The rows in
    // checks_data() pass 3, which is QImage::Format_Indexed8.
    return QImage(width, height, QImage::Format(format));
}

// Hooked in through QScript::extraBindings by init(), and unhooked by cleanup(). The module has no
// name, so testImage becomes a global of the Lua state.
void bindTestImage(lua_State* L)
{
    luabind::module(L)[luabind::def("testImage", &testImage)];
}

// Runs `code` in a fresh state: what it returned, as text, or "error: " and
// Lua's message.
QString run(const QByteArray& code)
{
    // The Lua state ends with this call, so globals of one script are gone in the next, while
    // edits to the project stay. When nothing is thrown, errorMessage() holds the returned text
    // instead: "return projectCount()" gives "2", and a script without a return gives an empty
    // text.
    QScript s;
    try {
        s.fromString(QString::fromLatin1(code));
    } catch (const std::exception&) {
        // The prefix is what lets checks() and staleReferences() tell a raised error from a text
        // the script returned.
        return QStringLiteral("error: ") + s.errorMessage();
    }
    return s.errorMessage();
}

// Answers one text of one script.
class ScriptTranslator : public QTranslator
{
public:
    // The third argument carries the name the script set in _SCRIPT, so the same source text is
    // answered for tool/Greeter and for no other script. A null QString tells Qt that this
    // translator has no entry, and the source text is used.
    QString translate(const char* context, const char* source, const char* comment,
        int) const override
    {
        if (qstrcmp(context, "QScriptManager") == 0 && qstrcmp(source, "Hello") == 0
            && qstrcmp(comment, "tool/Greeter") == 0)
            return QStringLiteral("Bonjour");
        return QString();
    }
    // No catalogue is loaded into the base class, which would therefore call itself empty. The one
    // text comes from translate() above.
    bool isEmpty() const override { return false; }
};

} // namespace

// Each test function, and each data row, runs between init() and cleanup() on a new copy of the
// character, so a script may edit or remove anything. Scripts reach the projects through the
// shell's controller: init() hands it kfm as the current project and other as the second one. Most
// tests run a script with run() and then look at the C++ model, or compare two results of
// snapshot() to prove that nothing moved.
class TestLuaProject : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole run and holds the numbered copies made by init() as well as the files
    // the tests write.
    QTemporaryDir tmp;
    // The global configMan points here between initTestCase() and cleanupTestCase().
    QConfigManager config;
    // Made anew for each test. A count of 0 after a script shows that a refused number ended in a
    // Lua error or a plain result and not in a question to the user.
    std::unique_ptr<PromptRecorder> prompts;
    std::unique_ptr<Shell> shell;
    // Null when the corpus is absent. A test that uses it must therefore start with
    // TQ_REQUIRE_CORPUS.
    std::unique_ptr<QProject> kfm;
    // Holds a single palette and no character. Scripts see it as project(1), which gives them a
    // palette foreign to kfm and a project without a [Files] group.
    std::unique_ptr<QProject> other;
    QString folder;

    // What a failed call must leave as it was.
    QString snapshot() const
    {
        // The result is one text, one value per line, so that a failed comparison shows the
        // difference. Beside the contents it takes the undo counts: an edit that was made and
        // taken back, or a history that was emptied, shows there even when the texts are equal.
        QStringList out;
        out << kfm->definitions()->toString() << kfm->animationText()->toString()
            << kfm->commands()->toString();
        QSprites* s = kfm->sprites();
        out << QString::number(s->count()) << QString::number(s->undoStack()->count())
            << QString::number(s->isModified()) << QString::number(s->index())
            << QString::number(kfm->animations()->index()) << QString::number(kfm->type())
            << QString::number(s->getVersion())
            << QString::number(kfm->animationText()->document()->availableUndoSteps())
            << QString::number(kfm->commands()->document()->availableUndoSteps());
        // The palette goes in by its address, so a sprite that was given another palette object
        // with the same numbers still counts as changed. A sprite without an image has the width
        // 0.
        for (int i = 0; i < s->count(); ++i) {
            QSprite* sp = s->at(uint(i));
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(sp->itemGroup())
                       .arg(sp->itemIndex())
                       .arg(sp->offsetX())
                       .arg(sp->offsetY())
                       .arg(quintptr(sp->palette()))
                       .arg(sp->imageInfo().width);
        }
        // Each palette adds a line of its own, so one added or removed changes the snapshot even
        // without a count.
        for (int i = 0; i < s->paletteCount(); ++i)
            out << QStringLiteral("%1 %2").arg(s->paletteAt(uint(i))->itemGroup()).arg(
                s->paletteAt(uint(i))->itemIndex());
        return out.join(QLatin1Char('\n'));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // Set before the codecs, documents and shell are made, and cleared only after the shell
        // has gone.
        configMan = &config;
        config.loadDefaults();
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
        // One controller for the whole run: its end releases the decoders of
        // every sprite archive.
        shell = std::make_unique<Shell>();
    }
    void cleanupTestCase()
    {
        // Taken down against the order of initTestCase(): the shell goes first, while the
        // configuration and the document definitions it was built on still exist.
        shell.reset();
        configMan = nullptr;
        releaseDocuments();
    }
    void init()
    {
        prompts = std::make_unique<PromptRecorder>();
        // A static hook, so it holds for every QScript a test makes, not just those made by run().
        QScript::extraBindings = bindTestImage;
        // The message list is static and outlives a test. printAndTranslate() counts it from zero.
        QScriptManager::scriptMsgs.clear();
        other = std::make_unique<QProject>();
        // 256 entries of opaque black, with mode 0, group 1 and item 1. The row "another project's
        // palette" in checks_data() tries to give this palette to a sprite of kfm.
        other->sprites()->addPalette(QVector<QRgb>(256, 0xff000000u), 0, 1, 1);
        if (!QFileInfo::exists(corpusPath(QStringLiteral("mugen11a/chars/kfm/kfm.def"))))
            return;
        // The counter is static because init() runs again for each data row: the copies become
        // kfm1, kfm2 and so on, and no row sees the files of an earlier one.
        static int n = 0;
        folder = tmp.path() + QStringLiteral("/kfm%1").arg(++n);
        QVERIFY(copyCorpusTree(corpusPath(QStringLiteral("mugen11a/chars/kfm")), folder));
        // Opened from the copy, so relative names in the definition lead to files in the copied
        // folder and never to the corpus.
        kfm = std::make_unique<QProject>();
        QVERIFY(kfm->open(folder + QStringLiteral("/kfm.def"), 0, false, false));
        // The place in the list is the script's index: project(0) is kfm and project(1) is other.
        // The second argument is the current project, which project() returns and which an index
        // outside the list falls back to.
        shell->controller->setProjectsForTest({ kfm.get(), other.get() }, kfm.get());
    }
    void cleanup()
    {
        // The controller holds plain pointers, so it has to let go of the projects before they are
        // deleted below.
        shell->controller->setProjectsForTest({}, nullptr);
        QScript::extraBindings = nullptr;
        kfm.reset();
        other.reset();
        prompts.reset();
    }

    void globals();
    void printAndTranslate();
    void constants();
    void editsUndoLikeAnEditors();
    void positionsPastTheEnd();
    void readsOfTheModel();
    void checks_data();
    void checks();
    void staleReferences_data();
    void staleReferences();
    void readsThatFailChangeNothing();
    void openingOnlyIntoAnEmptyProject();
    void copiesLeaveTheArchive();
    void longMoveReturnsAtOnce();
    void numbersOutsideTheirType_data();
    void numbersOutsideTheirType();
    void newCommandTakesAName();
    void keptLinesOutliveAnotherProject();
    void keptLinesOutliveTheirReuse();
    void boxesAtTheIntLimitsAreShown_data();
    void boxesAtTheIntLimitsAreShown();
    void textWithZerosCrossesWhole_data();
    void textWithZerosCrossesWhole();
    void selectionWrittenBackUnchanged_data();
    void selectionWrittenBackUnchanged();
};

// The second project is made the current one on purpose. If the first were current, the fallback
// for a bad index could not be told from project(0).
void TestLuaProject::globals()
{
    QProject first;
    QProject second;
    first.definitions()->setName(QStringLiteral("A"));
    second.definitions()->setName(QStringLiteral("B"));
    shell->controller->setProjectsForTest({ &first, &second }, &second);
    QCOMPARE(run("return projectCount()"), QStringLiteral("2"));
    // Indexes 0 and 1 give A and B; 2, -5 and no index at all give the current project, B. ipairs
    // stops at the first nil, so a missing project would also show, as a shorter list.
    QCOMPARE(run("local t = {} for _, p in ipairs({ project(0), project(1), project(2), "
                 "project(-5), project() }) do t[#t + 1] = p.definitions.name end "
                 "return table.concat(t, ',')"),
        QStringLiteral("A,B,B,B,B"));
    // Without the controller there is no project.
    QInterface* kept = intf;
    // The bindings find the controller through this global pointer. With it null both calls give
    // nil and the count is 0, which join to "nilnil0". It is put back for the tests that follow.
    intf = nullptr;
    QCOMPARE(run("return tostring(project()) .. tostring(project(0)) .. projectCount()"),
        QStringLiteral("nilnil0"));
    intf = kept;
}

// Printed text is read back from QScriptManager::scriptMsgs, and translated text from the script's
// return value. The last expected value, "398", is two results joined: the length 3 and then 98,
// the byte of 'b', which proves that the part after the zero byte came back.
void TestLuaProject::printAndTranslate()
{
    QCOMPARE(run("print('x') return 'ok'"), QStringLiteral("ok"));
    QCOMPARE(QScriptManager::scriptMsgs.size(), 1);
    const QMsg& m = QScriptManager::scriptMsgs.at(0);
    QCOMPARE(m.type, QMsgInfo);
    QCOMPARE(m.text, QStringLiteral("x"));
    QCOMPARE(m.index, -1);
    QCOMPARE(m.line, 0);
    // One string only.
    QVERIFY(run("print(5)").contains(QStringLiteral("No matching overload")));
    // The message count below stays at 1: a call that matches no overload must not leave half of
    // its arguments in the list.
    QVERIFY(run("print('a', 'b')").contains(QStringLiteral("No matching overload")));
    QCOMPARE(QScriptManager::scriptMsgs.size(), 1);
    // Text crosses whole, a zero byte included.
    QCOMPARE(run("print('p\\0q') return 'ok'"), QStringLiteral("ok"));
    QCOMPARE(QScriptManager::scriptMsgs.size(), 2);
    // The length is given because a conversion from a plain C string would stop at the zero byte
    // and compare with "p" alone.
    QCOMPARE(QScriptManager::scriptMsgs.at(1).text, QString::fromLatin1("p\0q", 3));

    ScriptTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The global _SCRIPT is the only difference between these three calls. It reaches the
    // translator as the comment, so the first finds its text, while another name and no name at
    // all fall back to the source.
    QCOMPARE(run("_SCRIPT = 'tool/Greeter' return translate('Hello')"), QStringLiteral("Bonjour"));
    QCOMPARE(run("_SCRIPT = 'tool/Other' return translate('Hello')"), QStringLiteral("Hello"));
    QCOMPARE(run("return translate('Hello')"), QStringLiteral("Hello"));
    // Untranslated text comes back byte for byte.
    QCOMPARE(run("return string.byte(translate('\\233'))"), QStringLiteral("233"));
    // No catalogue holds a text with a zero byte: it comes back whole.
    QCOMPARE(run("return #translate('a\\0b') .. string.byte(translate('a\\0b'), 3)"),
        QStringLiteral("398"));
    QCoreApplication::removeTranslator(&translator);
}

void TestLuaProject::constants()
{
    // Scripts can store these as plain numbers, so a changed value breaks them without an error.
    // The tests here do the same: AnimationFrame.Both and HitBoxes.CollisionDefault are both 3,
    // and the rows "flip 4" and "box type 4" in checks_data() use the next number up.
    QCOMPARE(run("return Sprites.Version_201 .. ',' .. AnimationFrame.Both .. ',' .. "
                 "Definitions.EndOfLine .. ',' .. Commands.Files .. ',' .. HitBoxes.CollisionDefault "
                 ".. ',' .. Project.FightFX .. ',' .. Sprite.SwapPalette .. ',' .. "
                 "SpritePalette.AskToShare"),
        QStringLiteral("33554688,3,15,17,3,64,3,2"));
    // The parts of a blend target keep 16 bits: 70000 - 65536 = 4464. This wrap holds only for
    // numbers that fit 32 bits; 2^32 + 1 is refused, as a row in checks_data() shows. Without
    // arguments both parts are 256.
    QCOMPARE(run("local b = BlendTarget() local c = BlendTarget(70000, 1) "
                 "return b.source .. ',' .. b.destination .. ',' .. c.source .. ',' .. "
                 "c.destination"),
        QStringLiteral("256,256,4464,1"));
}

// Each block makes one edit from a script, checks it in the C++ model and undoes it with the undo
// of the sprite stack or text document itself. A block relies on the one before having restored
// the project, since they work on the same first sprite and first frame.
void TestLuaProject::editsUndoLikeAnEditors()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    QSprites* s = kfm->sprites();
    const int group = s->at(0)->itemGroup();
    // The value is read back through a second lookup of the sprite, so it comes from the model and
    // not from the reference that was written.
    QCOMPARE(run("project().sprites:at(0).itemGroup = 5 return project().sprites:at(0).itemGroup"),
        QStringLiteral("5"));
    QVERIFY(s->isModified());
    // One undo() is enough for a sprite edit: each script call puts a single command on the stack.
    s->undoStack()->undo();
    QCOMPARE(s->at(0)->itemGroup(), group);

    const int count = s->count();
    // The index of the new sprite equals the old count, so add() appends.
    QCOMPARE(run("return project().sprites:add().index"), QString::number(count));
    QCOMPARE(s->count(), count + 1);
    s->undoStack()->undo();
    QCOMPARE(s->count(), count);

    const uint width = s->at(0)->imageInfo().width;
    // The image is 4 wide and 3 high in format 3. The size is read through the sprite afterwards,
    // which shows that the image was really stored.
    QCOMPARE(run("local s = project().sprites:at(0) "
                 "s:setImage(Image(4, 3, 3), Sprite.NoShare, false, Sprite.Ignore) "
                 "local i = s.imageProperties return i.width .. 'x' .. i.height"),
        QStringLiteral("4x3"));
    s->undoStack()->undo();
    QCOMPARE(uint(s->at(0)->imageInfo().width), width);

    QSyntaxTextEditor* air = kfm->animationText();
    const QString text = air->toString();
    // The write goes into the text of the animation file, so the document's own text undo has to
    // take it back, not the sprite stack.
    QCOMPARE(run("local f = project().animations:at(0):frameAt(0) f.time = 77 return f.time"),
        QStringLiteral("77"));
    QVERIFY(air->toString() != text);
    QVERIFY(air->isModified());
    // One change may take several undo steps in a text document. The loop stops as soon as the
    // text is back, and the test for available steps ends it when the history runs out, so a
    // broken undo fails the comparison below instead of hanging.
    while (air->toString() != text && air->document()->isUndoAvailable())
        air->document()->undo();
    QCOMPARE(air->toString(), text);

    // The frame starts with no attack boxes, hence nil. After the insert the declaration has one
    // box, its type is 0 (HitBoxes.Attack) and the box has index 0, which gives "nil,1,0,0".
    QCOMPARE(run("local f = project().animations:at(0):frameAt(0) "
                 "local before = f:hitBoxes(HitBoxes.Attack) "
                 "local b = f:insertBox(HitBoxes.Attack, Rect(1, 2, 10, 20)) "
                 "return tostring(before) .. ',' .. f:hitBoxes(HitBoxes.Attack).count .. ',' .. "
                 "b.parent.type .. ',' .. b.index"),
        QStringLiteral("nil,1,0,0"));
    // The first box of its kind also brings a declaration line into the text; the undo below has
    // to remove both.
    QVERIFY(air->toString().contains(QStringLiteral("Clsn1:")));
    while (air->toString() != text && air->document()->isUndoAvailable())
        air->document()->undo();
    QCOMPARE(air->toString(), text);
}

// The last valid position is count - 1, so count itself is the smallest bad one and catches a
// check that is off by one. Lookups answer nil, searches -1, and removes and moves do nothing.
void TestLuaProject::positionsPastTheEnd()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    const QString before = snapshot();
    // The expected text follows the order of the calls: nine lookups give nil, six searches give
    // -1, and box type 7 gives nil. s:move(0, 0) is a valid move onto itself; the snapshot shows
    // that it leaves no undo step.
    QCOMPARE(run("local p = project() local s = p.sprites local a = p.animations "
                 "local c = p.commands local g = p.definitions:singletonGroup(Definitions.Files) "
                 "s:remove(s.count) s:move(0, 0) s:move(0, s.count) a:remove(a.count) "
                 "a:move(0, a.count + 5) c:remove(c.count) c:duplicate(c.count) "
                 "return tostring(s:at(s.count)) .. tostring(p:states(p.statesCount)) .. "
                 "tostring(p:states(-1)) .. tostring(s:paletteAt(s.paletteCount)) .. "
                 "tostring(a:at(a.count)) .. tostring(c:at(c.count)) .. "
                 "tostring(a:at(0):frameAt(a:at(0).frameCount)) .. tostring(g:at(g.count)) .. "
                 "tostring(g:at(-1)) .. s:find(s.count, 0, 0) .. s:find(-1, 0, 0) .. "
                 "s:findPalette(s.paletteCount, 1, 1) .. a:findByNumber(a.count, 0) .. "
                 "a:findByName(a.count, '0') .. c:find(c.count, 'x') .. "
                 "tostring(a:at(0):frameAt(0):hitBoxes(7))"),
        QStringLiteral("nilnilnilnilnilnilnilnilnil-1-1-1-1-1-1nil"));
    QCOMPARE(snapshot(), before);
}

void TestLuaProject::readsOfTheModel()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    QCOMPARE(run("return project().definitions:singletonGroup(Definitions.Files)"
                 ":findByName('sprite').value"),
        QStringLiteral("kfm.sff"));
    // project(1) has never read a definition file, so the group does not exist and the lookup is
    // nil instead of an error.
    QCOMPARE(run("return tostring(project(1).definitions:singletonGroup(Definitions.Files))"),
        QStringLiteral("nil"));
    QCOMPARE(run("return project().animations:at(0).name"), QStringLiteral("Standing Animation"));
    // The name of an animation is kept in a comment line of its text. An empty name takes that
    // comment out, as the check on "; Standing Animation" shows.
    QCOMPARE(run("local a = project().animations:at(0) a.name = '' return '[' .. a.name .. ']'"),
        QStringLiteral("[]"));
    QVERIFY(!kfm->animationText()->toString().contains(QStringLiteral("; Standing Animation")));
    QCOMPARE(run("local c = project().commands:at(0) return c.name .. ',' .. c.length"),
        QStringLiteral("TripleKFPalm,7"));
    // The document holds the name between double quotes. This is why checks_data() expects a name
    // with a quote in it to be refused.
    QCOMPARE(run("local c = project().commands:at(0) c.name = 'y' return c.name"),
        QStringLiteral("y"));
    QVERIFY(kfm->commands()->toString().contains(QStringLiteral("name = \"y\"")));
    // A read-only member refuses a write.
    QVERIFY(run("project().sprites:at(0).index = 3")
                .contains(QStringLiteral("property 'index' is read only")));
    // Image information; sizes of the first sprite.
    QSprite* first = kfm->sprites()->at(0);
    // The format crosses as Qt's number, so it is compared with the enum value cast to int.
    QCOMPARE(run("local i = project().sprites:at(0).imageProperties "
                 "return i.width .. 'x' .. i.height .. ',' .. i.format"),
        QStringLiteral("%1x%2,%3")
            .arg(first->imageInfo().width)
            .arg(first->imageInfo().height)
            .arg(int(first->imageInfo().format)));
    // A sprite that was just added has no image: its size is 0x0 and its format 0,
    // QImage::Format_Invalid. The new sprite goes to the end, so the first one used below stays
    // where it was.
    QCOMPARE(run("local i = project().sprites:add().imageProperties "
                 "return i.width .. 'x' .. i.height .. ',' .. i.format"),
        QStringLiteral("0x0,0"));
    QCOMPARE(run("return project().sprites:at(0):image(Sprite.Default).width"),
        QString::number(first->imageInfo().width));
}

// Each row is a script that must raise an error and change nothing; checks() runs it on a fresh
// copy. Where a number is too large for 32 bits, it is mostly chosen so that its low bits would be
// a valid value, because a binding that cuts numbers would then accept it in silence.
void TestLuaProject::checks_data()
{
    QTest::addColumn<QByteArray>("code");
    const char* frame = "local f = project().animations:at(0):frameAt(0) ";
    const char* sprite = "local s = project().sprites:at(0) ";
    // 65536 is the first number that does not fit 16 bits without a sign; cut down it would be
    // group 0.
    QTest::newRow("group 65536") << (QByteArray(sprite) + "s.itemGroup = 65536");
    QTest::newRow("group -1") << (QByteArray(sprite) + "s.itemGroup = -1");
    QTest::newRow("index 70000") << (QByteArray(sprite) + "s.itemIndex = 70000");
    // 40000 would fit 16 bits without a sign but not with one, where the range is -32768 to 32767.
    // Cut down it would be -25536.
    QTest::newRow("axis 40000") << (QByteArray(sprite) + "s.offsetX = 40000");
    QTest::newRow("axis -40000") << (QByteArray(sprite) + "s.offsetY = -40000");
    QTest::newRow("palette group") << QByteArray(
        "local p = project().sprites:paletteAt(0) p.itemGroup = 65536");
    QTest::newRow("added palette group")
        << QByteArray("project().sprites:addPalette({}, 0, 70000, 0)");
    QTest::newRow("flip 4") << (QByteArray(frame) + "f.flip = 4");
    QTest::newRow("blend 3") << (QByteArray(frame) + "f.blend = 3");
    QTest::newRow("setBlend -1") << (QByteArray(frame) + "f:setBlend(-1, BlendTarget())");
    // Division by zero raises nothing in Lua: 0/0 is NaN and 1/0 is infinity. The error has to
    // come from the setter.
    QTest::newRow("scale 0/0") << (QByteArray(frame) + "f.scaleX = 0/0");
    QTest::newRow("angle inf") << (QByteArray(frame) + "f.angle = 1/0");
    QTest::newRow("box type 4") << (QByteArray(frame) + "f:insertBox(4, Rect(0, 0, 1, 1))");
    // The name stands on a line of the animation text, so a line break in it would turn the rest
    // of the name into a line of its own.
    QTest::newRow("name with a line break")
        << QByteArray("project().animations:at(0).name = 'a\\nb'");
    QTest::newRow("command name with a line break")
        << QByteArray("project().commands:at(0).name = 'a\\rb'");
    // The name is written between double quotes, and a quote inside would end it early.
    QTest::newRow("command name with a quote")
        << QByteArray("project().commands:at(0).name = 'a\"b'");
    QTest::newRow("share mode 3")
        << (QByteArray(sprite) + "s:setImage(Image(2, 2, 3), 3, false, 0)");
    QTest::newRow("palette share mode 3")
        << QByteArray("project().sprites:paletteAt(0):setColors({}, 3)");
    QTest::newRow("project type 3") << QByteArray("project().type = 3");
    // A sprite can only use a palette of its own archive. The palette here is a valid object, so
    // the refusal has to come from a check of its owner.
    QTest::newRow("another project's palette")
        << (QByteArray(sprite) + "s.palette = project(1).sprites:paletteAt(0)");
    // The count is the first index past the last sprite, so this catches a comparison that is off
    // by one.
    QTest::newRow("sprites current past the end")
        << QByteArray("local s = project().sprites s.currentIndex = s.count");
    QTest::newRow("animations current past the end")
        << QByteArray("local a = project().animations a.currentIndex = a.count");
    QTest::newRow("frame current past the end")
        << QByteArray("local a = project().animations:at(0) a.currentFrameIndex = a.frameCount");
    // Image() would refuse this size before setImage() saw it, so testImage() makes it and the
    // refusal has to come from the project. Both sizes exceed 65535.
    QTest::newRow("image 70000 wide")
        << (QByteArray(sprite) + "s:setImage(testImage(70000, 1, 3), 0, false, 0)");
    QTest::newRow("image 70000 high, five arguments")
        << (QByteArray(sprite) + "s:setImage(testImage(1, 70000, 3), 1, false, 2, 1, 0)");

    // Numbers past 32 bits are out of range too, not their low bits.
    QTest::newRow("group 2^32") << (QByteArray(sprite) + "s.itemGroup = 2^32");
    // No integer type holds 1e300, so the range has to be checked on the Lua number itself, before
    // it is converted.
    QTest::newRow("group 1e300") << (QByteArray(sprite) + "s.itemGroup = 1e300");
    // Cut to 32 bits this would be 1, a valid index. In the same way the axis below would be 5,
    // and -2^32 would be 0.
    QTest::newRow("index 2^32 + 1") << (QByteArray(sprite) + "s.itemIndex = 2^32 + 1");
    QTest::newRow("axis 2^32 + 5") << (QByteArray(sprite) + "s.offsetX = 2^32 + 5");
    QTest::newRow("axis -2^32") << (QByteArray(sprite) + "s.offsetY = -2^32");
    QTest::newRow("palette index 2^32")
        << QByteArray("local p = project().sprites:paletteAt(0) p.itemIndex = 2^32");
    QTest::newRow("added palette group 2^32 + 1")
        << QByteArray("project().sprites:addPalette({}, 0, 2^32 + 1, 0)");
    QTest::newRow("inserted palette index 2^32")
        << QByteArray("project().sprites:insertPalette(0, {}, 0, 1, 2^32)");
    QTest::newRow("added palette mode 2^32 + 1")
        << QByteArray("project().sprites:addPalette({}, 2^32 + 1, 1, 1)");
    QTest::newRow("palette share mode 2^32")
        << QByteArray("project().sprites:paletteAt(0):setColors({}, 2^32)");
    QTest::newRow("share mode 2^32 + 1")
        << (QByteArray(sprite) + "s:setImage(Image(2, 2, 3), 2^32 + 1, false, 0)");
    QTest::newRow("palette mode 4")
        << (QByteArray(sprite) + "s:setImage(Image(2, 2, 3), 1, false, 4)");
    // This row and the next use the form of setImage() with six arguments counting from the image,
    // where the last two name a palette by group and item. Mode 2 itself is valid, so only the
    // high bits are wrong here.
    QTest::newRow("palette mode 2^32 + 2")
        << (QByteArray(sprite) + "s:setImage(Image(2, 2, 3), 1, false, 2^32 + 2, 1, 0)");
    QTest::newRow("palette item 2^32")
        << (QByteArray(sprite) + "s:setImage(Image(2, 2, 3), 1, false, 2, 2^32, 0)");
    QTest::newRow("flag 2^32 + 1") << (QByteArray(sprite) + "s:setFlag(2^32 + 1, true)");
    QTest::newRow("flip 2^32 + 1") << (QByteArray(frame) + "f.flip = 2^32 + 1");
    QTest::newRow("blend 2^32 + 1") << (QByteArray(frame) + "f.blend = 2^32 + 1");
    QTest::newRow("setBlend 2^32") << (QByteArray(frame) + "f:setBlend(2^32, BlendTarget())");
    QTest::newRow("box type 2^32") << (QByteArray(frame) + "f:insertBox(2^32, Rect(0, 0, 1, 1))");
    QTest::newRow("frame time 2^32 + 5") << (QByteArray(frame) + "f.time = 2^32 + 5");
    // One above the largest 32-bit int, 2147483647. The next row is one below the smallest,
    // -2147483648.
    QTest::newRow("frame group 2^31") << (QByteArray(frame) + "f.spriteGroup = 2^31");
    QTest::newRow("frame index -2^31 - 1") << (QByteArray(frame) + "f.spriteIndex = -2^31 - 1");
    QTest::newRow("frame offset 1e300") << (QByteArray(frame) + "f.offsetX = 1e300");
    QTest::newRow("frame offset nan") << (QByteArray(frame) + "f.offsetY = 0/0");
    QTest::newRow("action number 2^32 + 1")
        << QByteArray("project().animations:at(0).number = 2^32 + 1");
    QTest::newRow("added action 2^32") << QByteArray("project().animations:add(2^32)");
    QTest::newRow("inserted action 2^32") << QByteArray("project().animations:insert(0, 2^32)");
    QTest::newRow("duplicated action 2^32")
        << QByteArray("project().animations:duplicate(0, 2^32)");
    QTest::newRow("project type 2^32 + 2") << QByteArray("project().type = 2^32 + 2");
    QTest::newRow("sprites current 2^32") << QByteArray("project().sprites.currentIndex = 2^32");
    QTest::newRow("animations current 2^32 + 1")
        << QByteArray("project().animations.currentIndex = 2^32 + 1");
    QTest::newRow("frame current 2^32")
        << QByteArray("project().animations:at(0).currentFrameIndex = 2^32");
    // Cut down this would be 11, the same operation the next row pairs with a bad mode.
    QTest::newRow("move operation 2^32 + 11")
        << QByteArray("project().commands:movePosition(2^32 + 11, 0, 1)");
    QTest::newRow("move mode 2^32") << QByteArray("project().commands:movePosition(11, 2^32, 1)");
    QTest::newRow("selection type 2^32 + 3") << QByteArray("project().commands:select(2^32 + 3)");
    // A version the archive cannot save is refused when it is set, not at
    // the next save.
    QTest::newRow("version 0") << QByteArray("project().sprites.version = 0");
    // A small plain number is refused just like one past 32 bits: the setter compares with the
    // versions it knows and does not only check the range.
    QTest::newRow("version 7") << QByteArray("project().sprites.version = 7");
    QTest::newRow("version 2^32 + Version_101")
        << QByteArray("project().sprites.version = 2^32 + Sprites.Version_101");
    // NaN and the infinities are no numbers of any type.
    QTest::newRow("box of nan and infinities")
        << (QByteArray(frame) + "f:insertBox(0, Rect(0/0, 1/0, -1/0, 0/0))");
    // The constructor itself refuses, before any frame is involved.
    QTest::newRow("blend target nan") << QByteArray("local b = BlendTarget(0/0, 1/0)");
    QTest::newRow("blend source infinite")
        << QByteArray("local b = BlendTarget() b.source = -1/0");
    // A part of a target may wrap at 16 bits, as 70000 does in constants(), but a number past 32
    // bits is an error.
    QTest::newRow("blend target 2^32 + 1") << QByteArray("local b = BlendTarget(2^32 + 1, 0)");
    // Only NaN is an error for this member. A number that is merely too large becomes 256 colours,
    // as the row "colorCount" of numbersOutsideTheirType_data() shows.
    QTest::newRow("colour count nan")
        << QByteArray("project().sprites:paletteAt(0).colorCount = 0/0");
    // A file name with a zero in it would name the file before the zero.
    QTest::newRow("animations from a name with a zero")
        << QByteArray("project().animations:fromFile('/nonexistent/x\\0y', 0, false)");
    // The zero is Lua's escape \0, so the string that reaches the binding really contains the
    // byte. The folder does not exist, so nothing could be written even without the check.
    QTest::newRow("commands to a name with a zero")
        << QByteArray("project().commands:toFile('/nonexistent/x\\0y', false, true)");
    QTest::newRow("sprites to a name with a zero")
        << QByteArray("project().sprites:toFile('/nonexistent/x\\0y', Sprites.Version_101, true)");
    QTest::newRow("project to a name with a zero")
        << QByteArray("project():fromFile('/nonexistent/x\\0y.def', 0, false, false)");
}

// Three things must hold together: the script raised, the project is as it was, and the user was
// not asked anything.
void TestLuaProject::checks()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    QFETCH(QByteArray, code);
    const QString before = snapshot();
    const QString result = run(code);
    QVERIFY2(result.startsWith(QStringLiteral("error: ")), qPrintable(result));
    // A misspelt call or a wrong argument type also raises, but with luabind's "No matching
    // overload". Such a row would pass without ever reaching the check it is meant for.
    QVERIFY2(!result.contains(QStringLiteral("No matching")), qPrintable(result));
    QCOMPARE(snapshot(), before);
    QCOMPARE(prompts->count(), 0);
}

// Each script keeps a value, removes what it stands for and then uses it. Writes carry the number
// 12345, which staleReferences() looks for afterwards.
void TestLuaProject::staleReferences_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("message");
    // There are two messages because there are two kinds of values: frames, boxes, animations,
    // commands and their parameters are elements of a text, while sprites and palettes are toolkit
    // objects.
    const QString removed = QStringLiteral("the text element of this value has been removed");
    const QString deleted = QStringLiteral("the toolkit object of this value has been deleted");
    QTest::newRow("frame over remove")
        << QByteArray("local a = project().animations local f = a:at(0):frameAt(0) a:remove(0) "
                      "f.time = 12345")
        << removed;
    // A move counts as a removal for values kept from before it. The animation still exists at its
    // new place, but the old reference is refused and has to be fetched again.
    QTest::newRow("frame over move")
        << QByteArray("local a = project().animations local f = a:at(0):frameAt(0) a:move(0, 3) "
                      "f.time = 12345")
        << removed;
    // x is fetched before the clear and used after it, so the declaration may still be valid while
    // its box is not.
    QTest::newRow("box over clear")
        << QByteArray("local a = project().animations local b = a:at(0):frameAt(0)"
                      ":hitBoxes(HitBoxes.CollisionDefault) local x = b:at(0) b:clear() "
                      "x.rect = Rect(12345, 0, 1, 1)")
        << removed;
    QTest::newRow("animation over clear")
        << QByteArray("local a = project().animations local x = a:at(0) a:clear() x.number = 12345")
        << removed;
    // The whole text is selected and replaced by another command block. A command stands at
    // position 0 again, yet the kept value must not pass over to it.
    QTest::newRow("command over insertText")
        << QByteArray("local c = project().commands local x = c:at(0) c.position = 0 "
                      "c:movePosition(TextDocument.End, TextDocument.KeepAnchor, 1) "
                      "c:insertText('[Command]\\nname = \"a\"\\n') x.name = '12345'")
        << removed;
    // Reading is refused as well as writing; without the error the script would return a text that
    // ends in 12345.
    QTest::newRow("parameter over remove")
        << QByteArray("local c = project().commands local x = c:at(0):at(0) c:remove(0) "
                      "return x.name .. '12345'")
        << removed;
    QTest::newRow("sprite over remove")
        << QByteArray("local s = project().sprites local x = s:at(0) s:remove(0) x.itemGroup = 12345")
        << deleted;
    // Even tostring() has to look at the element, so it raises instead of printing something
    // stale.
    QTest::newRow("frame printed over remove")
        << QByteArray("local a = project().animations local f = a:at(0):frameAt(0) a:remove(0) "
                      "return tostring(f)")
        << removed;
    // A comparison with a removed element raises and does not answer false, so a script cannot
    // mistake it for an ordinary difference.
    QTest::newRow("frame compared over remove")
        << QByteArray("local a = project().animations local f = a:at(0):frameAt(0) a:remove(0) "
                      "return f == a:at(0):frameAt(0)")
        << removed;
    QTest::newRow("sprite printed over remove")
        << QByteArray("local s = project().sprites local x = s:at(0) s:remove(0) return tostring(x)")
        << deleted;
    QTest::newRow("sprite compared over remove")
        << QByteArray("local s = project().sprites local x = s:at(0) s:remove(0) return x == s:at(0)")
        << deleted;
    // The palette may have been in use by sprites; the kept reference is refused all the same, and
    // with the message for toolkit objects.
    QTest::newRow("palette over removePalette")
        << QByteArray("local s = project().sprites local x = s:paletteAt(0) s:removePalette(0) "
                      "x.itemGroup = 12345")
        << deleted;
}

// An element that took the place of the removed one is the likely target of a stray write. All
// three documents and every remaining sprite are therefore searched for 12345 after the error.
void TestLuaProject::staleReferences()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    QFETCH(QByteArray, code);
    QFETCH(QString, message);
    const QString result = run(code);
    QVERIFY2(result.startsWith(QStringLiteral("error: ")) && result.contains(message),
        qPrintable(result));
    // The write reached no other line, in any document.
    for (QSyntaxTextEditor* d : { static_cast<QSyntaxTextEditor*>(kfm->definitions()),
             kfm->animationText(), static_cast<QSyntaxTextEditor*>(kfm->commands()) })
        QVERIFY(!d->toString().contains(QStringLiteral("12345")));
    for (int i = 0; i < kfm->sprites()->count(); ++i)
        QVERIFY(kfm->sprites()->at(uint(i))->itemGroup() != 12345);
}

// Each read is given a file that is missing, of the wrong kind or cut short. It must answer false
// without raising, and the contents, current positions and undo history must survive.
void TestLuaProject::readsThatFailChangeNothing()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    const QString png = tmp.path() + QStringLiteral("/x.png");
    // The pixels are never set, because only the file type matters: a valid PNG is not a sprite
    // archive.
    QImage(4, 4, QImage::Format_ARGB32).save(png);
    // An edit first, so that an emptied undo history would show.
    QCOMPARE(run("project().sprites:at(0).itemGroup = 7 "
                 "project().animations:at(0):frameAt(0).time = 9 return 1"),
        QStringLiteral("1"));
    // Taken after the two edits above, so the snapshot holds a history that is not empty.
    const QString before = snapshot();
    const QByteArray missing = (folder + QStringLiteral("/missing.air")).toLatin1();
    QCOMPARE(run("return tostring(project().animations:fromFile('" + missing + "', 0, false))"),
        QStringLiteral("false"));
    QCOMPARE(run("return tostring(project().sprites:fromFile('" + png.toLatin1() + "', true))"),
        QStringLiteral("false"));
    // An archive whose header reads but whose sprites are cut off.
    QFile sff(folder + QStringLiteral("/kfm.sff"));
    // Only the first 700 bytes are copied. The read gets past the header and fails later, when a
    // careless reader might already have dropped the old sprites.
    QVERIFY(sff.open(QIODevice::ReadOnly));
    const QString cut = tmp.path() + QStringLiteral("/cut.sff");
    QFile out(cut);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(sff.read(700));
    // Closed before the script runs, so that the bytes are in the file when it is read.
    out.close();
    QCOMPARE(run("return tostring(project().sprites:fromFile('" + cut.toLatin1() + "', true))"),
        QStringLiteral("false"));
    QCOMPARE(run("return tostring(project().sprites:paletteAt(0):fromFile('" + missing + "'))"),
        QStringLiteral("false"));
    QCOMPARE(run("return tostring(project().definitions:fromFile('" + missing + "', 0, false))"),
        QStringLiteral("false"));
    QCOMPARE(snapshot(), before);
    // The base directory is not part of snapshot(), so it is compared on its own.
    QCOMPARE(kfm->definitions()->baseDirectory(), QFileInfo(folder).absoluteFilePath());
}

// The same definition file is opened twice: into kfm, which already holds a character and must
// raise an error, and into an empty project, which must accept it. This shows that the state of
// the project decides and not the file.
void TestLuaProject::openingOnlyIntoAnEmptyProject()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    const QByteArray def = (folder + QStringLiteral("/kfm.def")).toLatin1();
    const QString before = snapshot();
    const QString refused = run("return project():fromFile('" + def + "', 0, false, false)");
    QVERIFY2(refused.startsWith(QStringLiteral("error: ")), qPrintable(refused));
    QCOMPARE(snapshot(), before);
    QCOMPARE(kfm->statesCount(), 1);

    QProject empty;
    shell->controller->setProjectsForTest({ &empty }, &empty);
    // The expected text joins true, one states file and the number of animations that kfm read
    // from the same folder.
    QCOMPARE(run("local p = project() return tostring(p:fromFile('" + def
                 + "', 0, false, false)) .. p.statesCount .. p.animations.count"),
        QStringLiteral("true1%1").arg(kfm->animations()->count()));
}

void TestLuaProject::copiesLeaveTheArchive()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    QSprites* s = kfm->sprites();
    // The edit marks the archive as modified. A copy must leave that mark alone, since the
    // project's own file still lacks the change.
    QCOMPARE(run("project().sprites:at(0).offsetX = 3 return 1"), QStringLiteral("1"));
    const QString name = s->fileName();
    const uint version = s->getVersion();
    // The copy is written as version 1.01. If the archive had that version already, the comparison
    // of versions below would prove nothing.
    QVERIFY(version != SFFVersion101);
    const QByteArray copy = (tmp.path() + QStringLiteral("/copy.sff")).toLatin1();
    QCOMPARE(run("return tostring(project().sprites:toFile('" + copy
                 + "', Sprites.Version_101, true))"),
        QStringLiteral("true"));
    QVERIFY(s->isModified());
    QCOMPARE(s->fileName(), name);
    QCOMPARE(s->getVersion(), version);
    // The copy reads back.
    QProject back;
    // Reading the copy into a separate project shows that the file is complete, without touching
    // kfm.
    QVERIFY(back.sprites()->fromFile(QString::fromLatin1(copy)));
    QCOMPARE(back.sprites()->count(), s->count());
}

// The count 2^31 - 1 is the largest int and so a valid argument, unlike the larger numbers in
// numbersOutsideTheirType_data(). The first move goes nowhere however often it is repeated; the
// second must stop at the end of the text, which atEnd confirms.
void TestLuaProject::longMoveReturnsAtOnce()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    // Unbounded, the toolkit would repeat the empty move for minutes.
    QCOMPARE(run("local c = project().commands c.position = 0 "
                 "c:movePosition(TextDocument.NoMove, TextDocument.MoveAnchor, 2^31 - 1) "
                 "c:movePosition(TextDocument.NextCharacter, TextDocument.MoveAnchor, 2^31 - 1) "
                 "return tostring(c.atEnd)"),
        QStringLiteral("true"));
}

// Unlike the rows of checks_data(), these scripts must not raise. They expect what the member does
// with any position outside its range: nil, -1, no action, or an append.
void TestLuaProject::numbersOutsideTheirType_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("expected");
    // What the project looks like afterwards: unchanged, or with a new last
    // element.
    QTest::addColumn<bool>("unchanged");
    // The low 32 bits of 2^32 are 0, so a cut number would hit the first element, and big + 1 the
    // second. Both exist in kfm, which makes a wrong conversion visible.
    const QByteArray big = "local big = 2^32 local p = project() local s = p.sprites "
                           "local a = p.animations local c = p.commands ";
    // Puts the common prefix before the script, so each row can use big, p, s, a and c.
    auto row = [&](const char* name, const char* code, const char* expected, bool unchanged) {
        QTest::newRow(name) << (big + code) << QString::fromLatin1(expected) << unchanged;
    };
    // Past the end: nil, -1 or nothing, as for the count itself.
    row("sprites:at", "return tostring(s:at(big))", "nil", true);
    row("sprites:paletteAt", "return tostring(s:paletteAt(big))", "nil", true);
    row("sprites:remove", "s:remove(big) s:remove(big + 1) return 1", "1", true);
    row("sprites:move", "s:move(big, 1) s:move(1, big + 1) return 1", "1", true);
    row("sprites:removePalette", "s:removePalette(big) return 1", "1", true);
    // The search is for the group and index of the first sprite. A start cut to 0 would find it
    // and return 0 instead of -1.
    row("sprites:find from", "return s:find(big, s:at(0).itemGroup, s:at(0).itemIndex)", "-1",
        true);
    row("sprites:find group", "return s:find(0, big + s:at(0).itemGroup, s:at(0).itemIndex)", "-1",
        true);
    row("sprites:find index", "return s:find(0, s:at(0).itemGroup, big + s:at(0).itemIndex)", "-1",
        true);
    // The first call has the bad number in the start position and the second in the group, so the
    // two results -1 join to "-1-1".
    row("sprites:findPalette",
        "local q = s:paletteAt(0) "
        "return s:findPalette(big, q.itemGroup, q.itemIndex) .. "
        "s:findPalette(0, big + q.itemGroup, q.itemIndex)",
        "-1-1", true);
    // The low bits are 1, which would be the other project with no sprites. The right answer is
    // the current project, so the counts are equal.
    row("project(i)", "return tostring(project(big + 1).sprites.count == s.count)", "true", true);
    row("project:states", "return tostring(p:states(big))", "nil", true);
    row("animations:at", "return tostring(a:at(big))", "nil", true);
    row("animations:remove",
        "a:remove(big) a:move(big, 1) a:move(1, big) a:duplicate(big, -1) "
        "return 1",
        "1", true);
    row("animations:findByNumber",
        "return a:findByNumber(big, a:at(0).number) .. "
        "a:findByNumber(0, big + a:at(0).number)",
        "-1-1", true);
    row("animations:findByName", "return a:findByName(big, a:at(0).name)", "-1", true);
    row("animation:frameAt", "return tostring(a:at(0):frameAt(big))", "nil", true);
    row("frame:hitBoxes",
        "return tostring(a:at(0):frameAt(0):hitBoxes(big + HitBoxes.CollisionDefault))", "nil",
        true);
    row("hitBoxes:at",
        "return tostring(a:at(0):frameAt(0):hitBoxes(HitBoxes.CollisionDefault)"
        ":at(big))",
        "nil", true);
    row("commands:at", "return tostring(c:at(big))", "nil", true);
    row("commands:remove", "c:remove(big) c:duplicate(big) c:move(big, 0) c:move(0, big) return 1",
        "1", true);
    row("commands:find", "return c:find(big, c:at(0).name)", "-1", true);
    row("group:at", "return tostring(p.definitions:singletonGroup(Definitions.Files):at(big))",
        "nil", true);
    row("singletonGroup", "return tostring(p.definitions:singletonGroup(big + Definitions.Files))",
        "nil", true);
    row("sprite:image", "return s:at(0):image(big + Sprite.Default).colorCount", "0", true);
    // A position outside the text is ignored and does not go to the end, so the cursor stays at 5.
    row("position", "c.position = 5 c.position = big return c.position", "5", true);
    // A count too large for an int moves as far as it can, to the end. 3 - 2^32 is negative and
    // moves nothing, although its low bits would be 3; together this gives "true0".
    row("movePosition count",
        "c.position = 0 "
        "c:movePosition(TextDocument.NextCharacter, TextDocument.MoveAnchor, big + 1) "
        "local far = c.atEnd c.position = 0 "
        "c:movePosition(TextDocument.NextCharacter, TextDocument.MoveAnchor, 3 - big) "
        "return tostring(far) .. c.position",
        "true0", true);
    // An unknown version makes toFile() answer false here, while setting the version property to
    // such a number raises, as checks_data() shows.
    row("toFile version",
        "return tostring(s:toFile('" + tmp.path().toLatin1()
            + "/never.sff', big + Sprites.Version_101, true))",
        "false", true);
    // Past the end of a list, an insert appends.
    row("sprites:insert", "return tostring(s:insert(big).index == s.count - 1)", "true", false);
    row("sprites:insertPalette",
        "return tostring(s:insertPalette(big, {}, 0, 9, 9).index == s.paletteCount - 1)", "true",
        false);
    // The number 4321 marks the new animation, so finding it at count - 1 proves that the insert
    // appended.
    row("animations:insert", "a:insert(big, 4321) return a:at(a.count - 1).number", "4321", false);
    row("animation:frameInsert",
        "local x = a:at(0) return tostring(x:frameInsert(big).index == x.frameCount - 1)", "true",
        false);
    row("commands:insert", "local n = c:insert(big) return tostring(n == c:at(c.count - 1))",
        "true", false);
    // The plain flag is switched on first. A number cut to its low bits would therefore read true.
    // The row counts as a change because of setFlag().
    row("sprite:flag",
        "local x = s:at(0) x:setFlag(Sprite.DecompressOnLoad, true) "
        "return tostring(x:flag(big + Sprite.DecompressOnLoad))",
        "false", false);
    // A count beyond 256 colours is 256, as it always was.
    row("colorCount", "local q = s:paletteAt(0) q.colorCount = big + 5 return q.colorCount", "256",
        false);
}

// A Lua number beyond the 32 bits of the parameter is not taken by its low
// bits: the member does what it does for any number outside its range.
void TestLuaProject::numbersOutsideTheirType()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    QFETCH(QByteArray, code);
    QFETCH(QString, expected);
    QFETCH(bool, unchanged);
    const QString before = snapshot();
    // Rows that are meant to change the project are not compared with the snapshot; the check at
    // the end still makes sure that none of them lost a sprite.
    const int sprites = kfm->sprites()->count();
    QCOMPARE(run(code), expected);
    if (unchanged)
        QCOMPARE(snapshot(), before);
    QCOMPARE(prompts->count(), 0);
    QVERIFY(kfm->sprites()->count() >= sprites);
}

// A command added by a script takes the name written to it: the name line
// is added as the first line of its block, saved and read back.
void TestLuaProject::textWithZerosCrossesWhole_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("expected");
    // The comparison is made inside Lua, which counts zero bytes as part of a string. A name cut
    // at the zero would be "sta" and give false.
    QTest::newRow("animation name") << QByteArray("local a = project().animations:at(0) "
                                                  "a.name = 'sta\\0nd' return tostring(a.name == 'sta\\0nd')")
                                    << "true";
    // The line break after the zero is inserted too, so the next insert
    // starts a line of its own.
    QTest::newRow("inserted text")
        << QByteArray("local c = project().commands c.position = 0 "
                      "c:insertText('; a\\0b\\r\\n') c:insertText('; next\\r\\n') "
                      "c.position = 0 c:movePosition(TextDocument.EndOfLine, TextDocument.KeepAnchor, 1) "
                      "local first = c.selectedText "
                      "c:movePosition(TextDocument.NextLine, TextDocument.MoveAnchor, 1) "
                      "c:movePosition(TextDocument.EndOfLine, TextDocument.KeepAnchor, 1) "
                      "return tostring(first == '; a\\0b') .. ',' .. c.selectedText")
        << "true,; next";
    // The command is called 'x'. A search that stopped at the zero byte would look for 'x' and
    // find it, so -1 is the only right answer.
    QTest::newRow("command search") << QByteArray("local c = project().commands:add() c.name = 'x' "
                                                  "return project().commands:find(0, 'x\\0y')")
                                    << "-1";
}

// A zero byte is a character of the text like any other: nothing after it
// is lost.
void TestLuaProject::textWithZerosCrossesWhole()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    QFETCH(QByteArray, code);
    QFETCH(QString, expected);
    QCOMPARE(run(code), expected);
}

// A box a script writes may span the whole int range, as a file's may; the
// sprite view shows it clipped, without overflow, whichever call wrote it.
void TestLuaProject::boxesAtTheIntLimitsAreShown_data()
{
    QTest::addColumn<QByteArray>("code");
    const QByteArray frame = "local f = project().animations:at(0):frameAt(0) ";
    // Given by its corners, since the width of such a box, 2^32, does not fit an int. The
    // exponents are evaluated by Lua as doubles, which hold both limits exactly.
    const QByteArray limits = "Rect(Point(-2^31, -2^31), Point(2^31 - 1, 2^31 - 1))";
    // The rows cover three ways to write a box: a new box through the frame, a new one through its
    // declaration, and a new rectangle for an existing box. The last two start from a small box.
    QTest::newRow("frame:insertBox") << (frame + "f:insertBox(HitBoxes.Attack, " + limits + ")");
    QTest::newRow("declaration:insert") << (frame
        + "f:insertBox(HitBoxes.Attack, Rect(0, 0, 1, 1)) "
          "f:hitBoxes(HitBoxes.Attack):insert("
        + limits + ")");
    QTest::newRow("box.rect") << (frame
        + "f:insertBox(HitBoxes.Attack, Rect(0, 0, 1, 1)).rect = " + limits);
}

void TestLuaProject::boxesAtTheIntLimitsAreShown()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    QFETCH(QByteArray, code);
    // The view is set up before the script runs, so the box arrives as a change to an animation
    // that is already on show.
    QSprRender r;
    QRenderWidget host(&r);
    host.resize(100, 100);
    r.setSprites(kfm->sprites());
    r.setAnimations(kfm->animations());
    r.setRenderMode(QRenderAnimation);
    r.setIndex(0);
    r.setFrame(0);
    r.setCrossPos(50, 50);
    const QString result = run(code);
    // A rectangle that cannot be made raises, and then nothing is shown.
    if (result.startsWith(QLatin1String("error: ")))
        return;
    // The scripts return nothing, so success is an empty text.
    QCOMPARE(result, QString());
    // As the animations editor does on the model's change.
    r.setFrame(0);
    // Boxes are placed in view coordinates here; the rectangles compared below are the result.
    r.updatePos();
    const QRect limits(QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX));
    int shown = 0;
    // The frame has boxes of its own as well. Only the one whose model rectangle spans the whole
    // int range is compared, and its view rectangle must be clipped to viewLimit on all four
    // sides.
    for (int i = 0; i < r.clsnCount(); ++i) {
        if (!r.clsnAt(i).box || r.clsnAt(i).box->rect() != limits)
            continue;
        ++shown;
        QCOMPARE(
            r.clsnAt(i).rect, QRect(QPoint(-viewLimit, -viewLimit), QPoint(viewLimit, viewLimit)));
    }
    // Exactly one match is required; otherwise the loop would also pass when the box was not shown
    // at all.
    QCOMPARE(shown, 1);
    QImage shot(host.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&shot);
    QPaintEvent event(QRect(QPoint(0, 0), host.size()));
    // Painting is run once into an image with the box in place. The pixels are not compared: what
    // counts is that the drawing copes with the clipped rectangle.
    r.render(&p, &event);
}

namespace {

// The values a script kept on a removed command (`kept`) and on one of its
// lines (`keptLine`) are refused, and nothing reaches `project`'s commands.
void keptValuesAreRefused(QScript& s, const QProject* project)
{
    // The first use writes through the command and the second reads through its line. Both names
    // must be globals of this same state, because locals end with the script that set them.
    for (const char* use : { "kept.name = '12345'", "return keptLine.name .. '12345'" }) {
        QString result;
        try {
            s.fromString(QString::fromLatin1(use));
        } catch (const std::exception&) {
            // If nothing is thrown the result stays empty, and the check below fails with the
            // script as its message.
            result = s.errorMessage();
        }
        QVERIFY2(result.contains(QStringLiteral("the text element of this value has been removed")),
            qPrintable(use + QStringLiteral(": ") + result));
    }
    QVERIFY(!project->commands()->toString().contains(QStringLiteral("12345")));
}

} // namespace

// The lines a removed command gives back go to pools that every document
// shares. Another project that goes frees only its own lines: a value the
// script kept on the removed command, or on one of its lines, is still there
// to be refused.
void TestLuaProject::keptLinesOutliveAnotherProject()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    // This project has to exist, with lines of its own, before the command is removed: it must not
    // take the removed lines from the pools.
    auto going = std::make_unique<QProject>();
    going->commands()->fromString(QStringLiteral("[Command]\nname = \"g\"\ncommand = x\n"));
    QScript s;
    // kept and keptLine are written without local, so they stay in the state s for the later
    // scripts.
    s.fromString(QStringLiteral("local c = project().commands kept = c:at(0) "
                                "keptLine = kept:at(0) c:remove(0)"));
    // The project goes while the script still holds both values, and before they are used.
    going.reset();
    keptValuesAreRefused(s, kfm.get());
}

// The pools hand a removed command and its lines to the next document that
// reads such lines; when that document goes, it deletes them. A value the
// script kept on the removed command, or on one of its lines, is refused
// then too, without reading the deleted element.
void TestLuaProject::keptLinesOutliveTheirReuse()
{
    TQ_REQUIRE_CORPUS("mugen11a/chars/kfm/kfm.def");
    QScript s;
    s.fromString(QStringLiteral("local c = project().commands kept = c:at(0) "
                                "keptLine = kept:at(0) c:remove(0)"));
    // Made only after the removal, so its parser can draw the removed command and lines from the
    // pools. This order is the difference from keptLinesOutliveAnotherProject().
    auto going = std::make_unique<QProject>();
    going->commands()->fromString(QStringLiteral("[Command]\nname = \"g\"\ncommand = x\n"));
    // Deletes the elements the kept values stood for. They have to notice this without following
    // their old pointers.
    going.reset();
    keptValuesAreRefused(s, kfm.get());
}

// Starts from one command "a". add() puts QCF_x after it and insert(0) puts first before it, so
// the order becomes first, a, QCF_x and the search for QCF_x gives 2. Needs no corpus.
void TestLuaProject::newCommandTakesAName()
{
    QProject project;
    shell->controller->setProjectsForTest({ &project }, &project);
    QCommands* commands = project.commands();
    commands->fromString(QStringLiteral("[Command]\nname = \"a\"\ncommand = x\n"));
    const QString path = tmp.path() + QStringLiteral("/named.cmd");
    QCOMPARE(run("local c = project().commands:add() c.name = 'QCF_x' "
                 "local d = project().commands:insert(0) d.name = 'first' "
                 "return c.name .. ',' .. d.name .. ',' .. project().commands:find(0, 'QCF_x') .. "
                 "',' .. tostring(project().commands:toFile('"
                 + path.toLatin1() + "', false, true))"),
        QStringLiteral("QCF_x,first,2,true"));
    // The file is read into a document of its own, so the checks see what was saved and not what
    // the project holds in memory.
    QCommands back(nullptr);
    QVERIFY(back.fromFile(path, 0, false));
    QCOMPARE(back.count(), 3u);
    QCOMPARE(back.at(0)->name(false), QStringLiteral("first"));
    QCOMPARE(back.at(1)->name(false), QStringLiteral("a"));
    QCOMPARE(back.at(2)->name(false), QStringLiteral("QCF_x"));
    const QStringList lines = back.toString().split(QLatin1Char('\n'));
    // The last block is the one made by add(). Its name line must come directly after the header,
    // and the first two lines of the file check the same for the inserted command.
    const int header = int(lines.lastIndexOf(QStringLiteral("[Command]")));
    QVERIFY(header >= 0);
    QCOMPARE(lines.value(header + 1), QStringLiteral("name = \"QCF_x\""));
    QCOMPARE(lines.first(), QStringLiteral("[Command]"));
    QCOMPARE(lines.value(1), QStringLiteral("name = \"first\""));
}

void TestLuaProject::selectionWrittenBackUnchanged_data()
{
    QTest::addColumn<QString>("file"); // empty: the small text below
    QTest::newRow("small text") << QString();
    // Read into the commands document although it is no command file: the test needs only real
    // text with its own line breaks.
    QTest::newRow("kfm.cns") << QStringLiteral("mugen11a/chars/kfm/kfm.cns");
}

// Two lines read from the selection and written over it leave the text as
// it was: the line breaks cross as "\n", not as the toolkit's separators.
void TestLuaProject::selectionWrittenBackUnchanged()
{
    QFETCH(QString, file);
    QProject project;
    QSyntaxTextEditor* doc = project.commands();
    if (file.isEmpty()) {
        doc->fromString(QStringLiteral("[Command]\nname = \"a\"\ncommand = x\n"));
    } else {
        // Required only in this branch, so the row with the small text also runs without the
        // corpus.
        TQ_REQUIRE_CORPUS(file);
        QVERIFY(doc->fromFile(corpusPath(file), 0, false));
    }
    shell->controller->setProjectsForTest({ &project }, &project);
    const QString text = doc->toString();
    // Two lines are selected from the start and written over themselves. The last byte must be 10,
    // the line feed. Qt marks the breaks in a selection with U+2029, which has no Latin-1
    // character and would turn into '?', so none may be found; the search is a plain one because
    // '?' is special in Lua patterns.
    QCOMPARE(run("local d = project().commands d.position = 0 "
                 "d:movePosition(TextDocument.NextLine, TextDocument.KeepAnchor, 2) "
                 "local t = d.selectedText d:insertText(t) "
                 "return string.byte(t, #t) .. ',' .. tostring(string.find(t, '?', 1, true))"),
        QStringLiteral("10,nil"));
    QCOMPARE(doc->toString(), text);
}

TQ_EDITOR_TEST_MAIN(TestLuaProject)
#include "tests/app/moc_shellfixture.cpp"
#include "tst_luaproject.moc"
