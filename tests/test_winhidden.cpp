// The hidden window that holds the print copy.
#include "Fixtures.h"
#include "TestMain.h"

#include "LabelText.h"
#include "StyledText.h"
#include "winHidden.h"

#include <QPointer>
#include <QTextEdit>

class TestWinHidden : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testsupport::closeAllWindows(); }

    void createdBlankAndNeverShown()
    {
        // winHidden() hands back the window without showing it.
        ui::winHidden* w = winHidden();
        QVERIFY(w);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Untitled"));
        QCOMPARE(w->size(), QSize(600, 400));
        QTextEdit* area = w->textAreaLabel();
        QCOMPARE(area->objectName(), QStringLiteral("textAreaLabel"));
        QCOMPARE(area->geometry(), QRect(38, 172, 532, 196));
        QVERIFY(area->toPlainText().isEmpty());
        QVERIFY(!area->isReadOnly());
        QVERIFY(area->tabChangesFocus());

        // Writing the print copy shows nothing.
        LabelText::Label label;
        label.text = QStringLiteral("Q1ABC Confirms 2 Way QSO With Q4XYZ\n");
        // lay() fills the area with the label's text, and Hide() must leave the window hidden,
        // with the text still in place.
        LabelText::lay(label, area, nullptr);
        w->Hide();
        QCOMPARE(area->toPlainText(), label.text);
        QVERIFY(!w->isVisible());
        QVERIFY(!area->isVisible());
    }

    void oneLiveInstance()
    {
        ui::winHidden* a = winHidden();
        // A marker text shows that a second call returns the same window with the same contents,
        // not a fresh blank one.
        StyledText::setText(a->textAreaLabel()->document(), QStringLiteral(" "));
        QCOMPARE(winHidden(), a);
        QCOMPARE(winHidden()->textAreaLabel(), a->textAreaLabel());
        QCOMPARE(winHidden()->textAreaLabel()->toPlainText(), QStringLiteral(" "));
    }

    void madeAnewAfterClosing()
    {
        QPointer<ui::winHidden> first = winHidden();
        StyledText::setText(first->textAreaLabel()->document(), QStringLiteral("old label"));
        // Close() succeeds, but the window is only deleted later. Sending the posted
        // DeferredDelete events runs that deletion now, which clears the QPointer.
        QVERIFY(first->Close());
        QVERIFY(first->isClosed());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);

        // Once the old window is gone, winHidden() builds a new one: open, hidden, and without the
        // "old label" text. Later calls return that same new window.
        ui::winHidden* second = winHidden();
        QVERIFY(second);
        QVERIFY(!second->isClosed());
        QVERIFY(!second->isVisible());
        QVERIFY(second->textAreaLabel()->toPlainText().isEmpty());
        QCOMPARE(winHidden(), second);
    }
};

BREVITO_TEST_MAIN(TestWinHidden)
#include "test_winhidden.moc"
