// Labels far larger than a label: eight QSOs with very long calls, a name of
// thousands of characters. The block drawn is 540 x 648 points at the label
// origin, nothing reaches the page outside it, and nothing crashes.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "PdfText.h"
#include "TestMain.h"

#include "LabelText.h"
#include "ListBox.h"
#include "RecordingPrintTarget.h"
#include "modGlobals.h"
#include "winHidden.h"
#include "winMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPrinter>
#include <QRadioButton>
#include <QTextEdit>

using namespace testsupport;

namespace {


QString repeated(const QString& unit, int length)
{
    QString s;
    while (s.size() < length)
        s += unit;
    s.truncate(length);
    return s;
}

std::function<bool(QPrinter&)> toPdf(const QString& path)
{
    return [path](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        return true;
    };
}

// Pixels that are not white, in `area` of the page image or outside it.
int inked(const QImage& img, const QRect& area, bool inside)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (area.contains(x, y) != inside)
                continue;
            const QColor c = img.pixelColor(x, y);
            n += c.red() < 200 || c.green() < 200 || c.blue() < 200;
        }
    return n;
}

} // namespace

class TestOversizedLabels : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_logs = 0;

    void open(const QList<QsoRow>& rows, const StationData& station = {})
    {
        const QString path = m_dir.filePath(QStringLiteral("log%1.sql").arg(++m_logs));
        QVERIFY(writeMldxLog(path, rows));
        openMainWindow(path, station);
        QCOMPARE(list()->ListCount(), rows.size());
        scripted().clear();
    }

    // Prints the print copy as a single label at the popups' slot or the
    // Centered Print position, to a recording target and to a PDF; checks the
    // block and that the PDF shows nothing outside it.
    void printAndCheck(const QString& name, QPointF origin, const QStringList& mustShow,
                       const QStringList& mustNotShow)
    {
        {
            PrintRecorder recorder;
            scripted().printAnswers.push_back([](QPrinter&) { return true; });
            modGlobals::PrintInfo();
            QCOMPARE(recorder.jobs.size(), 1);
            QCOMPARE(recorder.jobs[0].events,
                     (QStringList{"open", QStringLiteral("draw 1 (%1, %2)").arg(origin.x()).arg(origin.y()), "end"}));
            const RecordedBlock& b = recorder.jobs[0].blocks.value(0);
            QCOMPARE(QRectF(b.x, b.y, b.width, b.height), QRectF(origin, QSizeF(540, 648)));
            QCOMPARE(b.text, modGlobals::strLabelText);
        }
        if (!havePoppler())
            QSKIP("pdftotext and pdftoppm (poppler-utils) are needed for the printed page");
        const QString pdf = m_dir.filePath(name + QStringLiteral(".pdf"));
        scripted().printAnswers.push_back(toPdf(pdf));
        modGlobals::PrintInfo();
        const PdfText text = readPdf(pdf);
        QCOMPARE(text.pages, 1);
        QVERIFY(!text.words.isEmpty());
        const QRectF block = onDefaultPage(QRectF(origin, QSizeF(540, 648)));
        const QRectF loose = block.adjusted(-1, -1, 1, 1);
        for (const PdfWord& w : text.words)
            QVERIFY2(loose.contains(w.box),
                     qPrintable(QStringLiteral("\"%1\" at %2, %3 to %4, %5")
                                    .arg(w.text.left(40))
                                    .arg(w.box.left())
                                    .arg(w.box.top())
                                    .arg(w.box.right())
                                    .arg(w.box.bottom())));
        for (const QString& s : mustShow)
            QVERIFY2(text.find(s), qPrintable(s));
        for (const QString& s : mustNotShow)
            QVERIFY2(!text.find(s), qPrintable(s));
        const QImage page = renderPage(pdf, 1, m_dir.filePath(name));
        QVERIFY(!page.isNull());
        QVERIFY(inked(page, block.toAlignedRect(), true) > 0);
        QCOMPARE(inked(page, block.toAlignedRect().adjusted(-1, -1, 1, 1), false), 0);
    }

private slots:
    void init() { initSession(); }
    void cleanup() { cleanupSession(); }

    // Eight QSOs of one station whose call is far wider than the label, with
    // and without blanks in it, in one multi-QSO label.
    void eightQsosWithVeryLongCalls_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("no blank") << repeated(QStringLiteral("VERYLONGCALL"), 400);
        QTest::newRow("blanks") << repeated(QStringLiteral("LONG CALL "), 400).trimmed();
    }

    void eightQsosWithVeryLongCalls()
    {
        QFETCH(QString, call);
        open(oneStation(8, call));
        winMain()->rbMultiQSO()->setChecked(true); // several rows on one label
        for (int r = 0; r < 8; ++r)
            list()->SetSelected(r, true);
        modGlobals::FormatTextMultiQSO();
        QCOMPARE(scripted().log(), QStringList());
        const QString& t = modGlobals::strLabelText;
        QVERIFY(t.startsWith(QStringLiteral("Q1ABC Confirms 2 Way QSO With ") + call + u'\n'));
        QCOMPARE(t.count(u'\n'), 12);
        QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), t);
        printAndCheck(QStringLiteral("eight"), QPointF(5, 20), {QStringLiteral("Q1ABC"), QStringLiteral("PSE")}, {});
    }

    // A name of thousands of characters fills far more than the label's
    // height: the lines below the block are not printed, at either origin.
    void nameOfThousandsOfCharacters_data()
    {
        QTest::addColumn<bool>("centered");
        QTest::newRow("row 2, column 2") << false;
        QTest::newRow("Centered Print") << true;
    }

    void nameOfThousandsOfCharacters()
    {
        QFETCH(bool, centered);
        StationData station;
        station.name = repeated(QStringLiteral("Samuel Sample "), 20000).trimmed();
        station.country = QStringLiteral("Farawayland");
        open(distinctCalls(3), station);
        if (centered) {
            winMain()->ckBoxCenterPrint()->setChecked(true);
        } else {
            winMain()->popupRow()->setCurrentText(QStringLiteral("2"));
            winMain()->popupColumn()->setCurrentText(QStringLiteral("2"));
        }
        list()->SetSelected(1, true);
        modGlobals::FormatTextSingleQSO(1);
        // The label takes the start of the name, more than the print block shows.
        QVERIFY(modGlobals::strLabelText.contains(u'\n' + station.name.left(LabelText::kMaxFieldLength) +
                                                  QStringLiteral("\n12 Elm Street\n")));
        QVERIFY(modGlobals::strLabelText.endsWith(QStringLiteral("Farawayland\n\n")));
        scripted().clear();
        printAndCheck(centered ? QStringLiteral("centered") : QStringLiteral("slot"),
                      centered ? QPointF(148, 20) : QPointF(300, 165),
                      {QStringLiteral("Q1ABC"), QStringLiteral("K1A01"), QStringLiteral("Samuel")},
                      {QStringLiteral("Farawayland"), QStringLiteral("Anytown,")});
    }
};

BREVITO_TEST_MAIN(TestOversizedLabels)
#include "test_oversizedlabels.moc"
