// Print to File onto a disk that fills during the write, at every 4 KiB of
// room below the PDF's size, the last bytes included: a single label and a
// Multi-Label run of ten. Nothing cut is left under the PDF's name, an older
// file of that name stays as it was, the operator is told the file and the
// system's reason, and the labels can be printed again: a Multi-Label run
// keeps its selection, preview and print copy.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "PdfText.h"
#include "SmallDisk.h"
#include "TestMain.h"

#include "ListBox.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTextEdit>

#include <cerrno>

using namespace testsupport;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// What a failed print must leave as it was.
struct WindowState {
    QList<int> selected;
    QString label;
    QString preview;
    QString printCopy;
    QString status;
    bool operator==(const WindowState&) const = default;
};

char* toString(const WindowState& s)
{
    QStringList rows;
    for (int r : s.selected)
        rows << QString::number(r);
    return qstrdup(qPrintable(QStringLiteral("rows %1, label \"%2\", preview \"%3\", print copy \"%4\", status \"%5\"")
                                  .arg(rows.join(u' '), s.label.left(60), s.preview.left(60), s.printCopy.left(60),
                                       s.status)));
}

WindowState windowState()
{
    WindowState s;
    for (int r = 0; r < list()->ListCount(); ++r)
        if (list()->Selected(r))
            s.selected << r;
    s.label = modGlobals::strLabelText;
    s.preview = winMain()->textAreaVisible()->toPlainText();
    s.printCopy = winHidden()->textAreaLabel()->toPlainText();
    s.status = winMain()->statTxtMultiLabels()->text();
    return s;
}

} // namespace

class TestFullDiskPrint : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_folders = 0;

    QString newFolder()
    {
        return m_dir.filePath(QStringLiteral("disk%1").arg(++m_folders));
    }

    // The operator's selection: one row, or all ten rows with Multi-Label.
    void select(bool multiLabel)
    {
        clickRow(list(), multiLabel ? 0 : 4);
        if (multiLabel)
            for (int r = 1; r < 10; ++r)
                clickRow(list(), r, Qt::ControlModifier);
        QCOMPARE(list()->SelCount(), multiLabel ? 10 : 1);
    }

private slots:
    void initTestCase()
    {
        const SmallDisk probe(newFolder(), SmallDisk::Block);
        if (!probe.ok())
            QSKIP(qPrintable(QStringLiteral("a small file system of its own is needed, to fill: ") + probe.why()));
    }

    void init() { initSession(); }
    void cleanup() { cleanupSession(); }

    void fullDiskLeavesNoCutFile_data()
    {
        QTest::addColumn<bool>("multiLabel");
        QTest::addColumn<bool>("older"); // a file of the PDF's name stands there already
        QTest::newRow("single label") << false << false;
        QTest::newRow("single label, older file") << false << true;
        QTest::newRow("Multi-Label run of ten") << true << false;
        QTest::newRow("Multi-Label run of ten, older file") << true << true;
    }

    void fullDiskLeavesNoCutFile()
    {
        QFETCH(bool, multiLabel);
        QFETCH(bool, older);
        const QString log = m_dir.filePath(QStringLiteral("log%1.sql").arg(++m_folders));
        QVERIFY(writeMldxLog(log, distinctCalls(10)));
        openMainWindow(log);
        QCOMPARE(list()->ListCount(), 10);
        if (multiLabel)
            winMain()->ckBoxMultiLabel()->setChecked(true);
        winMain()->popupRow()->setCurrentText(QStringLiteral("1"));
        winMain()->popupColumn()->setCurrentText(QStringLiteral("1"));

        // The size of the PDF, printed where there is room.
        select(multiLabel);
        const QString roomy = m_dir.filePath(QStringLiteral("roomy%1.pdf").arg(++m_folders));
        scripted().clear();
        scripted().printAnswers.push_back(printToPdf(roomy));
        modGlobals::PrintInfo();
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("print")});
        const qint64 size = QFileInfo(roomy).size();
        QVERIFY2(size > 2 * SmallDisk::Block, qPrintable(QString::number(size)));
        if (multiLabel) {
            QCOMPARE(list()->SelCount(), 0);
            select(multiLabel);
            // The preview of a row other than the topmost, the row the run
            // composes last (it goes from the last selected row up): a
            // failed run must bring this one back.
            modGlobals::intRow = 5;
            modGlobals::FormatTextSingleQSO(modGlobals::intRow);
        }
        const WindowState before = windowState();
        QVERIFY(!before.label.isEmpty());
        QCOMPARE(before.preview, before.label);
        if (multiLabel)
            QVERIFY2(before.label.contains(list()->Cell(5, 0)), qPrintable(before.label));

        // The older file takes a block of its own; the room is what is left
        // beside it. An empty disk cannot be had: it takes one block at least.
        const QByteArray earlier = "the labels printed before\n";
        const qint64 olderBlocks = older ? 1 : 0;
        const QString reason = qt_error_string(ENOSPC);
        int tried = 0;
        for (qint64 room = older ? 0 : SmallDisk::Block; room < size; room += SmallDisk::Block) {
            const QString where = QStringLiteral("%1 of %2 bytes free").arg(room).arg(size);
            const SmallDisk disk(newFolder(), room + olderBlocks * SmallDisk::Block);
            QVERIFY2(disk.ok(), qPrintable(disk.why()));
            const QString pdf = disk.folder() + QStringLiteral("/labels.pdf");
            if (older)
                QVERIFY(writeBytes(pdf, earlier));
            QCOMPARE(disk.freeBytes(), room);

            scripted().clear();
            scripted().printAnswers.push_back(printToPdf(pdf));
            modGlobals::PrintInfo();

            const QStringList expected{QStringLiteral("print"),
                                       QStringLiteral("msg:Could not print to the file \"%1\": %2").arg(pdf, reason)};
            QVERIFY2(scripted().log() == expected, qPrintable(where + u'\n' + scripted().log().join(u'\n')));
            // Nothing of the new PDF is left, not even the file it was written into.
            const QStringList left = QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
            QVERIFY2(left == (older ? QStringList{QStringLiteral("labels.pdf")} : QStringList()),
                     qPrintable(where + QStringLiteral(": ") + left.join(u' ')));
            if (older)
                QVERIFY2(bytesOf(pdf) == earlier, qPrintable(where));
            QCOMPARE(disk.freeBytes(), room);
            const WindowState after = windowState();
            QVERIFY2(after == before, qPrintable(where + QStringLiteral(": ") + QString::fromLatin1(toString(after))));
            ++tried;
        }
        QCOMPARE(tried, int((size - 1) / SmallDisk::Block) + (older ? 1 : 0));

        // With one block more than the PDF takes, the same print writes it whole
        // there: what failed was the room, at its last bytes too.
        const qint64 blocks = (size + SmallDisk::Block - 1) / SmallDisk::Block;
        const SmallDisk disk(newFolder(), (blocks + olderBlocks) * SmallDisk::Block);
        QVERIFY2(disk.ok(), qPrintable(disk.why()));
        const QString pdf = disk.folder() + QStringLiteral("/labels.pdf");
        if (older)
            QVERIFY(writeBytes(pdf, earlier));
        scripted().clear();
        scripted().printAnswers.push_back(printToPdf(pdf));
        modGlobals::PrintInfo();
        QCOMPARE(scripted().log(), QStringList{QStringLiteral("print")});
        QCOMPARE(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("labels.pdf")});
        QCOMPARE(QFileInfo(pdf).size(), size);
        if (havePoppler()) {
            const PdfText text = readPdf(pdf);
            int labels = 0;
            for (const PdfWord& w : text.words)
                labels += w.text == QLatin1String("Q1ABC");
            QCOMPARE(labels, multiLabel ? 10 : 1);
        }
        QCOMPARE(list()->SelCount(), multiLabel ? 0 : 1);
    }
};

BREVITO_TEST_MAIN(TestFullDiskPrint)
#include "test_fulldiskprint.moc"
