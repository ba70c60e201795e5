// The parameters panel: the method's fields, what a run takes from them and
// the marks on refused values.

#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "app/data_view.h"
#include "app/main_window_parts.h"
#include "app/manual_window.h"
#include "app/message_bar.h"
#include "app/predict_dialog.h"
#include "app/rule_browser.h"
#include "app/run_controller.h"
#include "dialogs/edit_variables.h"
#include "dialogs/paths.h"
#include "fuzzy/rule_base.h"
#include "mining/saving.h"
#include "table/file_paths.h"
#include "table/variable_file.h"

using namespace window_parts;

// BuildLayout wires Return and the mark-clearing lambda to every field in this list, so a new
// parameter field must be added here.
std::vector<QLineEdit*> TFormMain::ParameterFields() const
{
    return {edRParam,  edGammaParam, edMaxLength,  edLevel,
            edHoldout, edSeed,       edAlphaParam, edGammaFTParam};
}

void TFormMain::StartFromKeyboard()
{
    // Both guards stop a second run from being started from the keyboard while one is going, or
    // when the Start button is disabled.
    if (!Running() && btStart->isEnabled())
        btStartClick();
}

void TFormMain::HighlightRejectedFields(const std::vector<FailedCheck>& checks)
{
    // Uses the method of the run whose checks are passed in, not the combo's current choice.
    const bool ftransform = reportParams_.method == MiningMethod::FTransform;
    // The r and gamma checks map to whichever field pair that method shows. The other method's
    // pair is not touched.
    const std::pair<QLineEdit*, RunField> fields[] = {
        {ftransform ? edAlphaParam : edRParam, RunField::R},
        {ftransform ? edGammaFTParam : edGammaParam, RunField::Gamma},
        {edMaxLength, RunField::MaxLength},
        {edLevel, RunField::Level},
        {edHoldout, RunField::Holdout},
        {edSeed, RunField::Seed}};
    for (const auto& [field, which] : fields) {
        const bool rejected =
            std::any_of(checks.begin(), checks.end(),
                        [which](const FailedCheck& c) { return c.field == which; });
        // Every listed field is set here, so a field no longer named by a failed check loses its
        // mark.
        field->setProperty("rejected", rejected);
        field->setStyleSheet(rejected ? RejectedStyle() : QString());
    }
}

MiningMethod TFormMain::Method() const
{
    // Any index other than 1, including -1 for an empty combo, counts as linguistic.
    return cbMethod->currentIndex() == 1 ? MiningMethod::FTransform : MiningMethod::Linguistic;
}

MiningParams TFormMain::CollectParams() const
{
    MiningParams params;
    // Paths and texts go in raw and unparsed; empty texts are passed on as they are.
    params.dataPath = PathBytes(dataFilePath);
    params.varPath = PathBytes(varFilePath);
    params.method = Method();
    params.rangeIndex = cbRange->currentIndex();
    params.quantifierIndex = cbQuantifier->currentIndex();
    params.coverIndex = cbTypeOfCover->currentIndex();
    params.rText = edRParam->text().toStdString();
    params.gammaText = edGammaParam->text().toStdString();
    params.alphaText = edAlphaParam->text().toStdString();
    params.gammaFTText = edGammaFTParam->text().toStdString();
    // Hidden explicitly, not merely off screen: a window not yet shown still
    // checks the fields the user would see.
    params.rVisible = !edRParam->isHidden();
    params.gammaVisible = !edGammaParam->isHidden();
    params.alphaVisible = !edAlphaParam->isHidden();
    params.gammaFTVisible = !edGammaFTParam->isHidden();
    // When hidden, the max-length text keeps the MiningParams default.
    if (!edMaxLength->isHidden())
        params.maxLengthText = edMaxLength->text().toStdString();
    // The significance panel is hidden for the F-transform, and then none of its settings reach
    // the run.
    if (!pnSignificance->isHidden()) {
        params.correctionIndex = cbCorrection->currentIndex();
        params.levelText = edLevel->text().toStdString();
        params.pruneUnproductive = chPruneUnproductive->isChecked();
        params.holdoutText = edHoldout->text().toStdString();
        params.seedText = edSeed->text().toStdString();
    }
    return params;
}

void TFormMain::cbMethodChange()
{
    const bool linguistic = cbMethod->currentIndex() == 0;
    for (QWidget* w :
         {static_cast<QWidget*>(cbQuantifier), static_cast<QWidget*>(quantifierCaption),
          static_cast<QWidget*>(cbRange), static_cast<QWidget*>(rangeCaption),
          static_cast<QWidget*>(edRParam), static_cast<QWidget*>(lbGamma),
          static_cast<QWidget*>(edGammaParam), static_cast<QWidget*>(lbMaxLength),
          static_cast<QWidget*>(edMaxLength), pnSignificance})
        w->setVisible(linguistic);
    for (QWidget* w :
         {static_cast<QWidget*>(edAlphaParam), static_cast<QWidget*>(lbAlpha),
          static_cast<QWidget*>(edGammaFTParam), static_cast<QWidget*>(lbGammaFT),
          static_cast<QWidget*>(typeOfCoverCaption), static_cast<QWidget*>(cbTypeOfCover)})
        w->setVisible(!linguistic);
    lbRParam->show();
    // The symmetrical quantifier takes no gamma, whichever way the method
    // was chosen.
    if (linguistic)
        cbQuantifierChange();
    // Runs after the visibility changes, so the buttons see the newly chosen method.
    UpdateButtons();
}

void TFormMain::cbQuantifierChange()
{
    // Index 2 is the symmetrical quantifier; hiding the field also makes CollectParams report
    // gamma as not visible.
    const bool gamma = cbQuantifier->currentIndex() != 2;
    lbGamma->setVisible(gamma);
    edGammaParam->setVisible(gamma);
}
