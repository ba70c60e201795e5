#include <QApplication>
#include <QMessageBox>
#include <QStringList>

#include <clocale>
#include <exception>

#include "app/main_window.h"
#include "dialogs/analytic.h"
#include "dialogs/edit_variables.h"

// lingmine-gui [DATA [VARS]]: the files are opened as if chosen through Open
// Data and Open Variables.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Qt takes the C locale from the environment; every number conversion in
    // the program uses "." as the decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName(QStringLiteral("lingmine"));
    QApplication::setApplicationName(QStringLiteral("Lingmine"));
    QApplication::setApplicationVersion(QStringLiteral("1.52"));

    try {
        TFormMain formMain;
        TFormEditVariables formEditVariables(&formMain);
        TFormAnalytic formAnalytic(&formEditVariables);
        formMain.SetEditor(&formEditVariables);
        formEditVariables.FormAnalytic = &formAnalytic;

        const QStringList args = QApplication::arguments().mid(1);
        if (!args.isEmpty())
            formMain.OpenFiles(args.value(0), args.value(1));
        formMain.show();
        return app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Lingmine"), QString::fromUtf8(e.what()));
        return 1;
    }
}
