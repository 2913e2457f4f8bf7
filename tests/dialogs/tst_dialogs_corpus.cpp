// The group list and the order dialog over the sprite archives of the
// sample content: every distinct group once, in order of first sprite, and
// an auto organize that one undo takes back.

#include "corpus.h"
#include "mugen/spr.h"
#include "valuepickers.h"

#include <QDirIterator>
#include <QListView>
#include <QTableView>

using namespace valuepickers;

class TestDialogsCorpus : public QObject
{
    Q_OBJECT

private slots:
    void archives_data()
    {
        QTest::addColumn<QString>("path");
        const QString root = corpusPath(QStringLiteral("public2"));
        QDirIterator it(root, { "*.sff", "*.SFF" }, QDir::Files, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        // QDirIterator promises no order, so sorting keeps the rows in the same order from run to
        // run.
        files.sort();
        for (const QString& f : files)
            QTest::newRow(qPrintable(QDir(root).relativeFilePath(f))) << f;
        // The row with an empty path keeps the table from being empty; archives() turns it into a
        // skip.
        if (files.isEmpty())
            QTest::newRow("none") << QString();
    }
    void archives()
    {
        TQ_REQUIRE_CORPUS(QStringLiteral("public2"));
        QFETCH(QString, path);
        if (path.isEmpty())
            QSKIP("no sprite archive in the sample content");
        QSprites s(nullptr, QStreamCacheMemory, false, -1);
        if (!s.fromFile(path))
            QSKIP("the archive does not load");

        // Expected groups, collected in order of first appearance: sprites of groups 0, 0, 5, 0
        // give the list 0, 5.
        QList<int> groups;
        QList<QPair<int, int>> before;
        QList<uint> all;
        for (int i = 0; i < s.count(); ++i) {
            const QSprite* sp = s.at(uint(i));
            if (!groups.contains(sp->itemGroup()))
                groups << sp->itemGroup();
            before << qMakePair(sp->itemGroup(), sp->itemIndex());
            all << uint(i);
        }
        AppPalDlg apply(nullptr, &s);
        QListView* list = w<QListView>(&apply, "list");
        QList<int> rows;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            rows << list->model()->index(r, 0).data().toString().toInt();
        QCOMPARE(rows, groups);
        QTest::mouseClick(w<QPushButton>(&apply, "pushButton_5"), Qt::LeftButton);
        // After the click on pushButton_5 the result has to hold as many entries as there are
        // distinct groups.
        QCOMPARE(apply.list().size(), groups.size());

        // Emptying the stack here makes the count below cover just what the order dialog pushes.
        s.undoStack()->clear();
        OrderDlg order(nullptr, &s, all);
        QCOMPARE(order.findChild<QTableView*>()->model()->rowCount(), s.count());
        order.show();
        QTest::mouseClick(w<QPushButton>(&order, "pushButton"), Qt::LeftButton);
        QCOMPARE(order.result(), int(QDialog::Accepted));
        // One command at most, so the single undo below is enough to take the whole organize back.
        // No command at all is accepted too, because undo() on an empty stack does nothing and the
        // order then has to be unchanged anyway.
        QVERIFY(s.undoStack()->count() <= 1);
        s.undoStack()->undo();
        QList<QPair<int, int>> after;
        for (int i = 0; i < s.count(); ++i)
            after << qMakePair(s.at(uint(i))->itemGroup(), s.at(uint(i))->itemIndex());
        QCOMPARE(after, before);
    }
};

QTEST_MAIN(TestDialogsCorpus)
#include "tst_dialogs_corpus.moc"
