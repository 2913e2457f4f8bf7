// Finding sprites by "group,index" and renumbering the matches, all of them
// with one notice and one check pass of the archive.

#include "promptrecorder.h"
#include "spreditfixture.h"

#include "foundation/configman.h"
#include "foundation/msgs.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace spredit;

namespace {

using Options = QMap<QQuickFindOption, bool>;

// The numbers are picked to overlap as text: "110,0" contains "10,0", and "1,10" and "10,100" hold
// the same digits in other places. A whole match and a match anywhere therefore give different
// positions. Positions count from 0, so "10,5" is at 2 and "10,100" at 5; the tests below rely on
// this order.
const QList<QSubItem> archive = { { 10, 0 }, { 110, 0 }, { 10, 5 }, { 0, 0 }, { 1, 10 },
    { 10, 100 } };

// Leaves QFindCaseSensitive out of the map; findSpr() sets that key itself before it searches.
Options opts(bool regExp, bool backward = false, bool circular = false)
{
    Options o;
    o[QFindRegExp] = regExp;
    o[QFindBackward] = backward;
    o[QFindCircular] = circular;
    return o;
}

} // namespace

// Tests the search at two levels: findSpr() calls the free function on a bare archive, while the
// other tests go through an Editor and also check the selection, the undo steps and the message
// boxes.
class TestSpriteFind : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initCodecs();
        initDocuments(QStringLiteral(TQ_SOURCE_DIR "/data"));
    }
    void cleanupTestCase() { releaseDocuments(); }
    void init()
    {
        // A new manager for each test and each data row, so a setting changed in one does not
        // reach the next; cleanup() deletes it again.
        configMan = new QConfigManager;
        configMan->loadDefaults();
        QStreamCache::release();
        QSprites::init();
    }
    void cleanup()
    {
        delete configMan;
        configMan = nullptr;
    }

    // Every position findSpr visits from `from`, one after another.
    void findSpr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("regExp");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<int>("from");
        QTest::addColumn<QList<int>>("hits");
        // A forward search starts at -1, one before the first sprite, so that position 0 can be a
        // hit too.
        QTest::newRow("fixed is whole") << "10,0" << false << false << -1 << QList<int> { 0 };
        QTest::newRow("fixed, no leading zeros") << "10,00" << false << false << -1 << QList<int> {};
        QTest::newRow("fixed with spaces") << "10, 0" << false << false << -1 << QList<int> {};
        // Without anchors the expression matches inside "110,0" as well, hence position 1 beside
        // 0.
        QTest::newRow("regex anywhere") << "10,0" << true << false << -1 << QList<int> { 0, 1 };
        QTest::newRow("regex group 10") << "^10," << true << false << -1 << QList<int> { 0, 2, 5 };
        // Six sprites sit at 0 to 5, so a backward search starts at 6, one past the last, and the
        // hits come in falling order.
        QTest::newRow("regex backward") << "^10," << true << true << 6 << QList<int> { 5, 2, 0 };
        QTest::newRow("invalid regex") << "(10" << true << false << -1 << QList<int> {};
        // Only "1,10" begins with "1,1"; "110,0" has no comma after its first digit, and the
        // anchor keeps "10,100" out.
        QTest::newRow("case has no say") << "^1,1" << true << false << -1 << QList<int> { 4 };
    }
    void findSpr()
    {
        QFETCH(QString, text);
        QFETCH(bool, regExp);
        QFETCH(bool, backward);
        QFETCH(int, from);
        QFETCH(QList<int>, hits);
        QSprites s(nullptr, QStreamCacheMemory, false, -1);
        fill(&s, archive);
        QList<int> found;
        Options o = opts(regExp, backward);
        o[QFindCaseSensitive] = false;
        // Each hit is the start of the next search, so this ends only because findSpr leaves the
        // start position out and, not being circular, returns a negative number after the last
        // hit.
        for (int pos = ::findSpr(&s, from, text, o); pos >= 0; pos = ::findSpr(&s, pos, text, o))
            found << pos;
        QCOMPARE(found, hits);
    }

    void findSelectsOrSaysSo()
    {
        Editor e(archive);
        PromptRecorder prompts;
        // Sprite 0 matches as well, but the search begins after the current sprite, so the first
        // hit is 2.
        e.ed->find(QStringLiteral("^10,"), opts(true));
        QCOMPARE(e.sprites()->index(), 2);
        e.ed->find(QStringLiteral("^10,"), opts(true));
        QCOMPARE(e.sprites()->index(), 5);
        QCOMPARE(prompts.count(), 0);
        // Past the last one: not found, unless circular.
        e.ed->find(QStringLiteral("^10,"), opts(true));
        QCOMPARE(e.sprites()->index(), 5);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("Find"));
        QCOMPARE(prompts.last().text, QStringLiteral("No sprite found!"));
        QCOMPARE(prompts.last().kind, QPrompt::Information);
        // From position 5 nothing follows, so the search wraps round to the first sprite.
        e.ed->find(QStringLiteral("10,0"), opts(false, false, true));
        QCOMPARE(e.sprites()->index(), 0);
        // Backward and circular from the first: from the last one down.
        e.ed->find(QStringLiteral("1,10"), opts(false, true, true));
        // Going down from 0 wraps to 5, which is "10,100" and no whole match for "1,10"; the next
        // one down, 4, is.
        QCOMPARE(e.sprites()->index(), 4);
        // An empty text does not search.
        e.ed->find(QString(), opts(false, false, true));
        // One box was counted after the failed find above. One more has come by now, and the
        // selection has not moved.
        QCOMPARE(prompts.count(), 2);
        QCOMPARE(e.sprites()->index(), 4);
    }

    // The replacement: a group, an index or both of up to five digits.
    void replaceOne_data()
    {
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("after");
        QTest::newRow("group") << "20" << "20,5";
        QTest::newRow("index") << ",3" << "10,3";
        QTest::newRow("both, space") << "5, 7" << "5,7";
        // 65535 is the largest value 16 bits hold, and so the last one accepted for either number.
        QTest::newRow("largest") << "65535,65535" << "65535,65535";
        // The archive holds 16 bits: a larger number is refused, not cut.
        QTest::newRow("group above 16 bits") << "99999,0" << "10,5";
        QTest::newRow("index above 16 bits") << ",65536" << "10,5";
        // Six digits do not have the form of a number at all, so this is treated like "a,b" and
        // not like a number that is too large.
        QTest::newRow("six digits") << "123456" << "10,5";
        QTest::newRow("not numbers") << "a,b" << "10,5";
        // Both parts of the form are optional, so the empty text has the form too and counts as a
        // renumbering that changes nothing.
        QTest::newRow("empty") << "" << "10,5";
    }
    void replaceOne()
    {
        QFETCH(QString, dest);
        QFETCH(QString, after);
        Editor e(archive);
        e.select(2);
        PromptRecorder prompts;
        // Works out the expected outcome from the replacement text. With ",65536" the first
        // capture is empty and reads as 0, the second is 65536, so the form matches but the number
        // is refused. With "a,b" the form does not match, so nothing is renumbered and nothing
        // refused.
        const QRegularExpressionMatch form
            = QRegularExpression(QStringLiteral("^(\\d{1,5})?(?:,\\s*(\\d{1,5}))?$")).match(dest);
        const bool refused = form.hasMatch()
            && (form.captured(1).toInt() > 65535 || form.captured(2).toInt() > 65535);
        const bool renumbers = form.hasMatch() && !refused;
        // The last argument false replaces in the current sprite only, here position 2, which is
        // the "10,5" searched for.
        e.ed->replace(QStringLiteral("10,5"), dest, opts(false), false);
        QCOMPARE(items(e.sprites()).at(2), after);
        // Even the empty text renumbers (to the same numbers): one step.
        QCOMPARE(e.undo()->count(), renumbers ? 1 : 0);
        QCOMPARE(e.sprites()->isModified(), renumbers);
        // Then the next match is looked for (none here); a refused number
        // is told instead.
        QCOMPARE(prompts.count(), 1);
        // A refused number gives the warning alone. In the other rows the one box is the notice
        // that no further sprite was found, even where the replacement was no number.
        QCOMPARE(int(prompts.last().kind), int(refused ? QPrompt::Warning : QPrompt::Information));
        QCOMPARE(e.sprites()->index(), 2);
    }

    void replaceMovesOnAndAll()
    {
        Editor e(archive);
        PromptRecorder prompts;
        // The current sprite does not match: nothing renumbered, the next selected.
        e.select(1);
        e.ed->replace(QStringLiteral("^10,"), QStringLiteral("30"), opts(true), false);
        QCOMPARE(items(e.sprites()), QStringList({ "10,0", "110,0", "10,5", "0,0", "1,10", "10,100" }));
        QCOMPARE(e.sprites()->index(), 2);
        // Now the current sprite, "10,5", does match: it becomes "30,5" and the selection goes on
        // to the next match, 5.
        e.ed->replace(QStringLiteral("^10,"), QStringLiteral("30"), opts(true), false);
        QCOMPARE(items(e.sprites()).at(2), QStringLiteral("30,5"));
        QCOMPARE(e.sprites()->index(), 5);

        // Replacing all takes in sprite 0, which lies before the current one. Only the index is
        // given, so the groups stay, and both matches become "10,9": equal numbers are allowed.
        // "30,5" no longer matches.
        e.ed->replace(QStringLiteral("^10,"), QStringLiteral(",9"), opts(true), true);
        QCOMPARE(items(e.sprites()), QStringList({ "10,9", "110,0", "30,5", "0,0", "1,10", "10,9" }));
        QCOMPARE(e.sprites()->index(), 5);
        // A fixed text has to match whole, so "110,0", which contains "0,0", keeps its numbers;
        // the count below proves there was just one replacement.
        e.ed->replace(QStringLiteral("0,0"), QStringLiteral("9000,0"), opts(false), true);
        QCOMPARE(items(e.sprites()).at(3), QStringLiteral("9000,0"));
        QCOMPARE(items(e.sprites()).count(QStringLiteral("9000,0")), 1);
        // An expression that does not compile renumbers nothing.
        const int steps = e.undo()->count();
        e.ed->replace(QStringLiteral("[0-"), QStringLiteral("1"), opts(true), true);
        QCOMPARE(e.undo()->count(), steps);
        QCOMPARE(prompts.count(), 0);
        // A number the archive cannot hold renumbers none of the matches.
        e.ed->replace(QStringLiteral("^10,"), QStringLiteral("70000"), opts(true), true);
        QCOMPARE(
            items(e.sprites()), QStringList({ "10,9", "110,0", "30,5", "9000,0", "1,10", "10,9" }));
        QCOMPARE(e.undo()->count(), steps);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(int(prompts.last().kind), int(QPrompt::Warning));
        QVERIFY2(
            prompts.last().text.contains(QStringLiteral("65535")), qPrintable(prompts.last().text));
    }

    // A check pass goes over every sprite: one per renumbered sprite made a
    // replacement over a large archive quadratic.
    void replaceAllNotifiesAndChecksOnce_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<int>("renumbered");
        // The expression "^" matches at the start of any text, so all 60 sprites are hit.
        QTest::newRow("every sprite") << "^" << "7" << 60;
        // The groups run 1, 2, 3 in turn over 60 sprites, so 20 of them are in group 2.
        QTest::newRow("a third") << "^2," << "9000" << 20;
        QTest::newRow("none") << "^99," << "7" << 0;
        QTest::newRow("a replacement of no number form") << "^" << "x" << 0;
    }
    void replaceAllNotifiesAndChecksOnce()
    {
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(int, renumbered);
        QList<QSubItem> many;
        // For example i = 4 gives 2,4. The index is i itself, so no two sprites have the same
        // numbers.
        for (int i = 0; i < 60; ++i)
            many << QSubItem(1 + i % 3, i);
        Editor e(many);
        PromptRecorder prompts;
        // The spies are attached once the editor is built, so what its filling emits is not
        // counted.
        QSignalSpy changed(e.sprites(), &QSprites::changed);
        QSignalSpy checks(e.project->messages(), &QMessageList::updated);
        e.ed->replace(source, dest, opts(true), true);
        QCOMPARE(changed.count(), renumbered > 0 ? 1 : 0);
        // The message list's updated signal is taken as the sign of a check pass.
        QCOMPARE(checks.count(), renumbered > 0 ? 1 : 0);
        // Each renumbering is still an undo step of its own.
        QCOMPARE(e.undo()->count(), renumbered);
        const QStringList after = items(e.sprites());
        // The groups before the replacement are only 1 to 3, so a sprite in group 7 or 9000 must
        // have been renumbered.
        QCOMPARE(after.filter(QRegularExpression(QStringLiteral("^(7|9000),"))).size(), renumbered);
        QCOMPARE(prompts.count(), 0);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc file has to be included here, after
// the class.
QTEST_MAIN(TestSpriteFind)
#include "tests/app/moc_shellfixture.cpp"
#include "tst_sprfind.moc"
