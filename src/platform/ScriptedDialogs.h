#pragma once
// Dialogs that answer from a script and record, in order, everything shown.
// Used by the tests and the benchmarks; never by the program itself.
#include "Dialogs.h"

#include <QList>
#include <QStringList>
#include <deque>

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, Beep, ChooseFile, Print, PageSetup, UnhandledError };
    struct Event {
        Kind kind;
        QString text;  // message text, chooser title, or error message
        QString title; // box title, or the chooser's initial folder
        int code = 0;  // box code; the job's pages for the print dialog; for a chooser nothing
        QString filter; // chooser filter
    };

    void MsgBox(const QString& text) override;
    int MsgBox(const QString& text, int code, const QString& title) override;
    void Beep() override;
    QString ChooseOpenFile(const QString& title, const QString& initialFolder,
                           const QString& nameFilter) override;
    bool PrintDialog(QPrinter& printer, int pages) override;
    bool PageSetupDialog(QPrinter& printer) override;
    void UnhandledError(const QString& message) override;

    // Answers, taken in order. An empty queue answers No to a question,
    // cancels a chooser and cancels the print and page-setup dialogs.
    std::deque<int> boxAnswers;
    std::deque<QString> fileAnswers;
    std::deque<std::function<bool(QPrinter&)>> printAnswers;
    std::deque<std::function<bool(QPrinter&)>> pageSetupAnswers;
    // Runs inside every message box, as if the operator did something while it
    // was up (for code that must act while a box is modal).
    std::function<void(const Event&)> onEvent;

    QList<Event> events;

    // Compact log of what was shown, e.g. "beep", "msg:text", "box36:title:text".
    QStringList log() const;
    QStringList messages() const; // texts of the message boxes only, in order
    int beeps() const;
    void clear() { events.clear(); }

private:
    void record(Event e);
};

// Installs a fresh ScriptedDialogs for the life of this object.
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScriptedDialogs* operator->() { return d; }
    ScriptedDialogs& operator*() { return *d; }
    ScriptedDialogs* get() { return d; }

private:
    ScriptedDialogs* d;
};
