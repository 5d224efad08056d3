#pragma once
// Message boxes, the beep and the standard dialogs, behind one interface so
// that tests can answer them from a script instead of a person.
#include <QString>
#include <functional>

class QPrinter;

class Dialogs {
public:
    // Message box button-and-icon codes and answers, as the program uses them.
    static constexpr int CodeQuestionYesNo = 36; // 4 (Yes and No) + 32 (question icon)
    static constexpr int CodeCaution = 48;       // caution icon, OK button
    static constexpr int AnswerOK = 1;
    static constexpr int AnswerYes = 6;
    static constexpr int AnswerNo = 7;

    virtual ~Dialogs() = default;

    // A plain message: OK button only, no title, no icon.
    virtual void MsgBox(const QString& text) = 0;
    // A box with a code (0 plain, 36 Yes/No question, 48 caution) and a title.
    // Returns the answer: 1 for OK, 6 for Yes, 7 for No.
    virtual int MsgBox(const QString& text, int code, const QString& title) = 0;
    virtual void Beep() = 0;
    // Open-file chooser for a single file. Returns the chosen full path, or
    // an empty text when cancelled.
    virtual QString ChooseOpenFile(const QString& title, const QString& initialFolder,
                                   const QString& nameFilter) = 0;
    // The print dialog for a printer, for a job of `pages` pages: a page
    // range is chosen within them. True when the operator confirmed it.
    virtual bool PrintDialog(QPrinter& printer, int pages) = 0;
    // The page-setup dialog for a printer. True when confirmed.
    virtual bool PageSetupDialog(QPrinter& printer) = 0;
    // The report of an error that no handler caught. The real one ends the program.
    virtual void UnhandledError(const QString& message) = 0;

    // The dialogs in use; the Qt ones unless a test installed others.
    static Dialogs& get();
    // Takes ownership; nullptr goes back to the Qt dialogs.
    static void install(Dialogs* dialogs);
};

// Real dialogs, for the program.
class QtDialogs : public Dialogs {
public:
    void MsgBox(const QString& text) override;
    int MsgBox(const QString& text, int code, const QString& title) override;
    void Beep() override;
    QString ChooseOpenFile(const QString& title, const QString& initialFolder,
                           const QString& nameFilter) override;
    bool PrintDialog(QPrinter& printer, int pages) override;
    bool PageSetupDialog(QPrinter& printer) override;
    void UnhandledError(const QString& message) override;
};
