#include "elementfixture.h"

#include <QTest>

using namespace fixture;

class TestParamGroup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerKinds(); }
    void cleanupTestCase() { releaseKinds(); }
    void init() { notifications().clear(); }

    void namedGroupWithFileValue();
    void extentOfAGroup_data();
    void extentOfAGroup();
    void nameTextEdits();
    void typedReads();
    void setParamValueEditsItsOwnLines();
    void headerTypedBetweenParameters();
    void headerDeleted();
    void textEmptiedAndTypedAgain();
    void runOfLinesDeleted();
    void groupsStayLinkedWhenUndoSwapsTheirHeaders();
    void duplicateKeyTakesOver();
    void nameCommentFollowsEdits();
    void unchangedParametersNotifyNothing();
    void parameterTurnedIntoNameComment();
    void unknownGroupOwnsNoParameters();
    void namedGroupReadsItsName();
};

void TestParamGroup::namedGroupWithFileValue()
{
    Editor e;
    e.load(QStringLiteral("; main files\n[Files]\nSprite = my chars/kfm.sff ; c\n\n[Info]"));
    auto* files = e.at<QParamGroup>(1);
    QVERIFY(files);
    QCOMPARE(files->nameText(), QStringLiteral("main files"));
    QCOMPARE(files->nameComment(), e.elementAt(0));
    QCOMPARE(files->paramAsString(id(IdSprite), {}), QStringLiteral("my chars/kfm.sff"));
    QCOMPARE(files->parameter(QStringLiteral("sprite")), files->parameter(0));
    QVERIFY(!files->parameter(QStringLiteral("Sprite")));
    QVERIFY(!files->parameter(1));
    QVERIFY(!files->parameter(-1));

    files->parameter(0)->changeValue(QStringLiteral("x.sff"));
    QCOMPARE(e.document()->findBlockByNumber(2).text(), QStringLiteral("sprite = x.sff"));
    QVERIFY(e.batches.isEmpty());
    QVERIFY(notifications().isEmpty());
}

void TestParamGroup::extentOfAGroup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("header");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("comment and blank lines above") << "x\n\n; name\n  \n[Files]\nsprite = a\n"
                                                   << 4 << 2 << 7;
    QTest::newRow("stops at the first empty line") << "; far\n\n[Files]" << 2 << 2 << 3;
    QTest::newRow("stops at other content") << "[Info]\nsprite = a\n  ; c\n[Files]" << 3 << 2 << 4;
    QTest::newRow("reaches the top") << "; a\n; b\n[Files]\n" << 2 << 0 << 4;
    QTest::newRow("ends above the next group's comments") << "[Files]\nsprite = a\n\n; c\n[Info]\n"
                                                          << 0 << 0 << 2;
    QTest::newRow("ends at an unknown header") << "[Files]\na = 1\n[X]\n" << 0 << 0 << 1;
}

void TestParamGroup::extentOfAGroup()
{
    QFETCH(QString, text);
    QFETCH(int, header);
    QFETCH(int, first);
    QFETCH(int, last);
    Editor e;
    e.load(text);
    QTextElement* g = e.elementAt(header);
    QVERIFY(g);
    QCOMPARE(g->firstLine(), first);
    QCOMPARE(g->lastLine(), last);
}

void TestParamGroup::nameTextEdits()
{
    Editor e;
    e.load(QStringLiteral("[Info]\n\n; old\n[Files]\n"));
    auto* files = e.at<QParamGroup>(3);
    auto* info = e.at<QParamGroup>(0);
    QCOMPARE(files->nameText(), QStringLiteral("old"));

    files->setNameText(QStringLiteral("new"));
    QCOMPARE(e.document()->findBlockByNumber(2).text(), QStringLiteral("; new"));
    QCOMPARE(files->nameText(), QStringLiteral("new"));

    files->setNameText(QString());
    QCOMPARE(e.text(), QStringLiteral("[Info]\n\n[Files]\n"));
    QVERIFY(!files->nameComment());

    // The new line goes directly above the header and is linked by the parse.
    files->setNameText(QStringLiteral("again"));
    QCOMPARE(e.text(), QStringLiteral("[Info]\n\n; again\n[Files]\n"));
    QCOMPARE(files->nameText(), QStringLiteral("again"));
    QCOMPARE(files->nameComment()->header(), files);
    info->setNameText(QString()); // nothing to delete
    QCOMPARE(e.text(), QStringLiteral("[Info]\n\n; again\n[Files]\n"));
}

void TestParamGroup::typedReads()
{
    Editor e;
    e.load(QStringLiteral("[Files]\nlocalcoord = 320\nanim = 5, 6\nsprite = a.sff\n"
                          "mugenversion = 1.0\ncommand = ~D, x\n"));
    auto* g = e.at<QParamGroup>(0);
    QCOMPARE(g->parameterCount(), 5);
    QCOMPARE(g->paramAsPoint(id(IdLocal), QPoint(1, 2)), QPoint(320, 2));
    QCOMPARE(g->paramAsPoint(id(IdAnim), QPoint(1, 2)), QPoint(5, 6));
    QCOMPARE(g->paramAsIntVector(id(IdAnim), { 0, 0, 0 }), (QVector<int> { 5, 6, 0 }));
    QCOMPARE(g->paramAsIntVector(id(IdAnim), { 9 }), (QVector<int> { 5, 6 }));
    // Another kind, or no such key: the default.
    QCOMPARE(g->paramAsPoint(id(IdSprite), QPoint(1, 2)), QPoint(1, 2));
    QCOMPARE(g->paramAsString(id(IdLocal), QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(g->paramAsInt(id(IdLocal), 7), 7);
    QCOMPARE(g->paramAsFloat(id(99), 0.5), 0.5);
    QCOMPARE(g->paramAsPointF(id(IdAnim), QPointF(1, 1)), QPointF(1, 1));
    QCOMPARE(g->paramAsVector3(id(IdAnim), QVector3D(1, 1, 1)), QVector3D(1, 1, 1));
    QCOMPARE(g->paramAsFloatVector(id(IdAnim), { 1 }), QVector<double> { 1 });
    QCOMPARE(g->paramAsVariant(id(IdVersion), {}), QVariant(1u << 24));
    QCOMPARE(g->paramAsVariant(id(IdCommand), {}), QVariant(QStringLiteral("~D, x")));
    QCOMPARE(g->paramAsVariant(id(99), 3), QVariant(3));
    QVERIFY(g->parameter(id(IdSprite), QSubFile));
    QVERIFY(!g->parameter(id(IdSprite), QSubString));
}

void TestParamGroup::setParamValueEditsItsOwnLines()
{
    Editor e;
    e.load(QStringLiteral("[Files]\nsprite = a.sff\n; note\n\n[Info]\n"));
    auto* g = e.at<QParamGroup>(0);

    // A new key goes after the last listed parameter, linked but not reported.
    g->setParamValue(id(IdLocal), QStringLiteral("localcoord"), QStringLiteral("320, 240"));
    QCOMPARE(e.document()->findBlockByNumber(2).text(), QStringLiteral("localcoord = 320, 240"));
    QCOMPARE(g->paramAsPoint(id(IdLocal), {}), QPoint(320, 240));
    QCOMPARE(g->parameterCount(), 2);
    QVERIFY(g->notifies());

    g->setParamValue(id(IdSprite), QStringLiteral("sprite"), QStringLiteral("b.sff"));
    QCOMPARE(e.document()->findBlockByNumber(1).text(), QStringLiteral("sprite = b.sff"));
    QCOMPARE(g->paramAsString(id(IdSprite), {}), QStringLiteral("b.sff"));
    QVERIFY(notifications().isEmpty());

    // A deletion is reported whatever the group was doing.
    g->setParamValue(id(IdSprite), QStringLiteral("sprite"), QString());
    QCOMPARE(e.text(), QStringLiteral("[Files]\nlocalcoord = 320, 240\n; note\n\n[Info]\n"));
    QCOMPARE(notifications(), QStringList { "removed@0: sprite" });
    QCOMPARE(g->parameterCount(), 1);

    // With an empty list the line goes right below the header.
    notifications().clear();
    auto* info = e.at<QParamGroup>(4);
    info->setParamValue(id(IdAnim), QStringLiteral("anim"), QStringLiteral("1"));
    QCOMPARE(e.text().section(QLatin1Char('\n'), 4), QStringLiteral("[Info]\nanim = 1\n"));
    QCOMPARE(info->parameterCount(), 1);
    QVERIFY(notifications().isEmpty());
}

void TestParamGroup::headerTypedBetweenParameters()
{
    Editor e;
    e.load(QStringLiteral("[Files]\nsprite = a\nanim = 1\nlocalcoord = 1, 2\n"));
    auto* files = e.at<QParamGroup>(0);
    e.type(e.pos(2, 0), 0, QStringLiteral("[Files]\n"));
    QCOMPARE(notifications(),
        (QStringList { "removed@0: anim, localcoord", "updated@2: anim@3, localcoord@4" }));
    auto* log = e.at<QParamGroup>(2);
    QCOMPARE(files->parameters(), QList<QGroupParam*> { e.at<QGroupParam>(1) });
    QCOMPARE(
        log->parameters(), (QList<QGroupParam*> { e.at<QGroupParam>(3), e.at<QGroupParam>(4) }));
    QCOMPARE(e.at<QGroupParam>(3)->group(), log);

    // An unknown header owns nothing: the lines below it leave every group.
    notifications().clear();
    e.type(e.pos(4, 0), 0, QStringLiteral("[X]\n"));
    QCOMPARE(notifications(), QStringList { "removed@2: localcoord" });
    QVERIFY(!e.at<QGroupParam>(5)->group());
}

void TestParamGroup::headerDeleted()
{
    Editor e;
    e.load(QStringLiteral("[Files]\nsprite = a\n[Log]\nsprite = b\nanim = 1\n"));
    auto* files = e.at<QParamGroup>(0);
    e.type(e.pos(2, 0), 6, QString());
    QCOMPARE(e.batches, QStringList { "removed group, updated param" });
    // The group above takes the keys it lacks; the other lines are left out,
    // and the deleted group is told they are gone.
    QCOMPARE(notifications(), (QStringList { "removed@-1: sprite", "updated@0: anim@3" }));
    QCOMPARE(
        files->parameters(), (QList<QGroupParam*> { e.at<QGroupParam>(1), e.at<QGroupParam>(3) }));
    QCOMPARE(e.at<QGroupParam>(3)->group(), files);
    QVERIFY(!e.at<QGroupParam>(2)->group());

    // With no parameter group above, every line is left without a group.
    notifications().clear();
    e.type(e.pos(0, 0), 8, QString());
    // Only the deleted group hears of it.
    QVERIFY(!notifications().isEmpty());
    for (const QString& n : notifications())
        QVERIFY2(n.contains(QLatin1String("@-1:")), qPrintable(n));
    for (int line = 0; line < 3; ++line)
        QVERIFY(!e.at<QGroupParam>(line)->group());
}

// Emptying the whole text removes every element in one batch; the links all
// go, and text typed afterwards links as on a first load.
void TestParamGroup::textEmptiedAndTypedAgain()
{
    const QString text = QStringLiteral("; named\n[Files]\nsprite = a\n[Log]\nanim = 1\n");
    Editor e;
    e.load(text);
    auto* comment = e.at<QNameComment>(0);
    QVERIFY(comment);
    QCOMPARE(comment->header(), e.at<QGroupHeader>(1));
    e.type(0, int(text.size()), QString());
    QCOMPARE(e.text(), QString());
    QCOMPARE(e.firstElement(), nullptr);

    e.type(0, 0, text);
    auto* files = e.at<QParamGroup>(1);
    QVERIFY(files);
    QCOMPARE(files->nameText(), QString("named"));
    QCOMPARE(files->parameters(), QList<QGroupParam*>({ e.at<QGroupParam>(2) }));
    QCOMPARE(e.at<QParamGroup>(3)->parameters(), QList<QGroupParam*>({ e.at<QGroupParam>(4) }));
}

// One edit removing several groups at once: every removed element takes its
// neighbours from the valid lines around the whole run.
void TestParamGroup::runOfLinesDeleted()
{
    Editor e;
    e.load(QStringLiteral("; lead\n[Files]\nsprite = a\n[Log]\nanim = 1\n; mid\n[Info]\n"
                          "mugenversion = 1.0\nlocalcoord = 1, 2\n"));
    auto* files = e.at<QParamGroup>(1);
    e.type(e.pos(3, 0), e.pos(7, 0) - e.pos(3, 0), QString());
    QCOMPARE(e.text(),
        QStringLiteral("; lead\n[Files]\nsprite = a\nmugenversion = 1.0\nlocalcoord = 1, 2\n"));
    // The keys below the run join the group above it.
    QCOMPARE(files->parameters(),
        (QList<QGroupParam*> { e.at<QGroupParam>(2), e.at<QGroupParam>(3), e.at<QGroupParam>(4) }));
    QCOMPARE(files->nameText(), QStringLiteral("lead"));

    // A comment above the run names the header below it.
    e.load(QStringLiteral("[Files]\n; keep\n[Log]\nanim = 1\n[Info]\n"));
    auto* comment = e.at<QNameComment>(1);
    e.type(e.pos(2, 0), e.pos(4, 0) - e.pos(2, 0), QString());
    QCOMPARE(comment->header(), e.at<QGroupHeader>(2));
    QCOMPARE(e.at<QGroupHeader>(2)->nameText(), QStringLiteral("keep"));
}

// Taking a group out and putting it back at the start of the next one, then
// undoing that, leaves the old header object on the line of the next header
// while that header's own object goes: its parameters, untouched by the edit,
// must end up in the group that now stands above them.
void TestParamGroup::groupsStayLinkedWhenUndoSwapsTheirHeaders()
{
    Editor e;
    const QString text = QStringLiteral(
        "[Files]\nsprite = a\n[Log]\nsprite = b\nanim = 1\n\n[Log]\nsprite = c\nanim = 2\n");
    e.load(text);
    e.beginChange();
    QElementTextCursor c = e.at<QParamGroup>(2)->selectAll();
    const QString taken = c.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const int at = c.selectionStart();
    c.removeSelectedText();
    c.setPosition(at);
    c.insertText(taken);
    e.endChange();
    QCOMPARE(e.text(), text);

    e.document()->undo();
    QCOMPARE(e.text(), text);
    for (int header : { 0, 2, 6 }) {
        auto* g = e.at<QParamGroup>(header);
        QVERIFY(g);
        QCOMPARE(g->parameterCount(), header ? 2 : 1);
        for (int line = header + 1; line <= header + g->parameterCount(); ++line)
            QCOMPARE(e.at<QGroupParam>(line)->group(), g);
    }
    QCOMPARE(e.at<QParamGroup>(6)->paramAsString(id(IdSprite), {}), QStringLiteral("c"));
}

void TestParamGroup::duplicateKeyTakesOver()
{
    Editor e;
    e.load(QStringLiteral("[Files]\nsprite = a\nanim = 1\nsprite = b\nlocalcoord = 1, 2\n"));
    auto* files = e.at<QParamGroup>(0);
    auto* b = e.at<QFileParam>(3);
    QVERIFY(!b->group());
    QCOMPARE(files->parameterCount(), 3);

    e.type(e.pos(1, 0), 11, QString());
    // The edited line is reported as well; no key left the group.
    QCOMPARE(notifications(), QStringList { "updated@0: sprite@2, anim@1" });
    QCOMPARE(b->group(), files);
    // Listed after anim, the listed line above it.
    QCOMPARE(files->parameters(),
        (QList<QGroupParam*> { e.at<QGroupParam>(1), b, e.at<QGroupParam>(3) }));
    QCOMPARE(files->paramAsString(id(IdSprite), {}), QStringLiteral("b"));
}

void TestParamGroup::nameCommentFollowsEdits()
{
    Editor e;
    e.load(QStringLiteral("; old\n[Files]\n"));
    auto* files = e.at<QParamGroup>(1);
    QCOMPARE(files->nameText(), QStringLiteral("old"));

    // The old line is no longer directly above the header and loses its kind.
    e.type(e.pos(0, 5), 0, QStringLiteral("\n; new"));
    QCOMPARE(e.at<QParamGroup>(2), files);
    QCOMPARE(files->nameText(), QStringLiteral("new"));
    QVERIFY(!e.elementAt(0));
    e.type(e.pos(0, 5), 6, QString());
    QCOMPARE(files->nameText(), QStringLiteral("old"));
    QCOMPARE(files->nameComment(), e.elementAt(0));

    // Deleting the header frees its comment, which names the next header.
    e.load(QStringLiteral("; name\n[Files]\n[Info]\n"));
    auto* comment = e.at<QNameComment>(0);
    e.type(e.pos(1, 0), 8, QString());
    QCOMPARE(comment->header(), e.at<QGroupHeader>(1));
    QCOMPARE(e.at<QGroupHeader>(1)->nameText(), QStringLiteral("name"));

    // Its header gone, the comment (not parsed again) names no group.
    e.type(e.pos(1, 0), 6, QString());
    QCOMPARE(e.elementAt(0), comment);
    QVERIFY(!comment->header());
}

void TestParamGroup::unchangedParametersNotifyNothing()
{
    Editor e;
    e.load(QStringLiteral("; name\n[Files] x\nsprite = a\n"));
    e.type(e.pos(0, 6), 0, QStringLiteral("s"));
    e.type(e.pos(1, 9), 0, QStringLiteral("y"));
    QCOMPARE(e.batches, (QStringList { "updated comment", "updated group" }));
    QVERIFY(notifications().isEmpty());
    QCOMPARE(e.at<QParamGroup>(1)->nameText(), QStringLiteral("names"));

    e.type(e.pos(2, 10), 0, QStringLiteral("b"));
    QCOMPARE(notifications(), QStringList { "updated@1: sprite@2" });
}

void TestParamGroup::parameterTurnedIntoNameComment()
{
    Editor e;
    e.load(QStringLiteral("[Files]\nsprite = a\n[Log]\n"));
    e.type(e.pos(1, 0), 0, QStringLiteral(";"));
    QCOMPARE(e.batches, QStringList { "removed param, added comment" });
    QCOMPARE(e.updatedSignals, QList<bool> { true });
    QCOMPARE(notifications(), QStringList { "removed@0: sprite" });
    QCOMPARE(e.at<QParamGroup>(2)->nameText(), QStringLiteral("sprite = a"));
}

void TestParamGroup::unknownGroupOwnsNoParameters()
{
    Editor e;
    e.load(QStringLiteral("[Files]\n[Other]\nsprite = a\n"));
    QVERIFY(!e.at<QGroupParam>(2)->group());
    // Renaming the header into a parameter group gives it the lines below.
    e.type(e.pos(1, 1), 5, QStringLiteral("Log"));
    QCOMPARE(e.batches, QStringList { "removed unknown, added group" });
    QCOMPARE(notifications(), QStringList { "updated@1: sprite@2" });
    QCOMPARE(e.at<QGroupParam>(2)->group(), e.at<QParamGroup>(1));
}

namespace {

class Section : public QNamedParamGroup
{
public:
    unsigned int groupType() const override { return 128; }
    void clean() override;
};

QRecycleAllocator<Section> sectionPool;

void Section::clean()
{
    QParamGroup::clean();
    sectionPool.freeObjects.append(this);
}

class SectionReg : public NamedParamGrpReg
{
public:
    SectionReg()
        : NamedParamGrpReg("Section")
    {
    }
    unsigned int type() const override { return 128; }
    QNamedParamGroup* createGroup() override { return sectionPool.alloc(); }
};

} // namespace

void TestParamGroup::namedGroupReadsItsName()
{
    // Registered here, after the common kinds, so it is tried last: the
    // unknown-group kind is left out of this document.
    QElementTextEditor::registerElement(new SectionReg);
    {
        Editor e;
        e.enableElement(false, QTextUnknownGroup, QSubNone);
        e.enableElement(true, QTextElementType(128), QSubNone);
        e.load(QStringLiteral("[section  Big  bang] ; x\n[Section open\n[Other]\nsprite = a\n"));
        auto* s = e.at<Section>(0);
        QVERIFY(s);
        QCOMPARE(s->name(), QStringLiteral("Big bang"));
        QCOMPARE(s->type(), 134u);
        QVERIFY(!e.elementAt(1)); // the bracket must be closed on its line
        QVERIFY(!e.elementAt(2));
        QCOMPARE(s->parameterCount(), 1);
        QCOMPARE(e.at<QGroupParam>(3)->group(), s);

        s->setName(QStringLiteral("Small"));
        QCOMPARE(e.document()->firstBlock().text(), QStringLiteral("[Section Small]"));
        QVERIFY(e.batches.isEmpty());
    }
    sectionPool.release();
}

QTEST_MAIN(TestParamGroup)
#include "tst_paramgroup.moc"
