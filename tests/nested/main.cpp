// Links brevito_core from another project and calls into its layers: exits 0
// when the library's code and its icon resource came along.
#include "Brevito.h"
#include "FileTypes1.h"
#include "LabelSheet.h"
#include "QsoCells.h"

#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    // The offscreen platform lets the check run without a display, unless the caller has already
    // chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    _InitFileTypes();
    _NewAppInstance(argc, argv);
    // Each check reads a value that exists only when the matching part of the library was linked
    // in.
    const bool app = App() && App()->ShortVersion == QStringLiteral("4.0");
    const bool fileType = FileTypes1::ApplicationSQL() &&
                          FileTypes1::ApplicationSQL()->Extensions == QStringLiteral(".sql;.rsd");
    const bool layout = QsoCells::layoutFor(QStringLiteral("RSD")) == QsoCells::Layout::Logbook;
    const bool sheet = LabelSheet::RowY(1).has_value();
    const bool icon = QFile::exists(QStringLiteral(":/icons/com.Quenbrook.Brevito.svg"));
    std::printf("nested build: application %d, file type %d, layout %d, label sheet %d, icon %d\n", app, fileType,
                layout, sheet, icon);
    const bool ok = app && fileType && layout && sheet && icon;
    // The application object is deleted only after all five results are taken.
    delete App();
    // The exit code is 0 only when all five checks hold, and 1 otherwise.
    return ok ? 0 : 1;
}
