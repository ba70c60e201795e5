#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QButtonGroup;
class QChart;
class QChartView;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScatterSeries;
class QLineSeries;
class QSpinBox;
class QValueAxis;
class TBackgroundJob;
class TFileChooser;
struct PredictionResult;

// Predict: runs the inference of a saved rule base on a data file, or on the
// share of it that a mining run held out, and shows the evaluation and every
// covered record's prediction against its actual value. The work runs off
// the window's thread and can be stopped. What it shows always belongs to the
// files and choices in its fields: changing any of them clears the result.
// Given its chooser and starting folder; it reaches into no other window.
class TPredictDialog : public QDialog {
    Q_OBJECT

public:
    TPredictDialog(TFileChooser& chooser, const QString& initialDir, QWidget* parent = nullptr);
    ~TPredictDialog() override;

    QLineEdit* EditRules = nullptr;
    QPushButton* btRules = nullptr;
    QLineEdit* EditData = nullptr;
    QPushButton* btData = nullptr;
    QComboBox* cbInference = nullptr; // first item: the rule base's own
    QComboBox* cbDefuzz = nullptr;    // first item: the rule base's own
    QRadioButton* rbWholeData = nullptr;
    QRadioButton* rbHeldOut = nullptr;
    QDoubleSpinBox* seShare = nullptr;
    QSpinBox* seSeed = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* btPredict = nullptr;
    QPushButton* btStop = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* btClose = nullptr;
    QPlainTextEdit* MemoEvaluation = nullptr;
    QChartView* ChartView = nullptr;
    QChart* ChartPredicted = nullptr;
    QScatterSeries* SeriesRecords = nullptr;
    QLineSeries* SeriesDiagonal = nullptr;
    QValueAxis* AxisActual = nullptr;
    QValueAxis* AxisPredicted = nullptr;

    // A rule base just saved elsewhere: it replaces the one in the field,
    // which would otherwise be stale.
    void OfferRules(const QString& path);
    // Fills the data field when it is empty.
    void OfferData(const QString& path);

    // Starts the prediction of the chosen files; false when one is running.
    // evaluated() tells the end.
    bool Predict();
    void Stop();
    bool Running() const;
    // Save CSV...: the predictions shown, through the chooser.
    void SavePredictions();

signals:
    // A prediction has ended: ok when its result is shown.
    void evaluated(bool ok);

private:
    void ChooseRules();
    void ChooseData();
    void UpdateButtons();
    // The fields changed: what is shown no longer belongs to them.
    void InputsChanged();
    void ShowResult(const PredictionResult& result);

    TFileChooser& chooser;
    QString initialDir;
    TBackgroundJob* job_ = nullptr;
    // The result shown, for Save CSV; null when none is.
    std::shared_ptr<PredictionResult> shown_;
    QString shownRules_;
    QString shownData_;
    // Counts changes of the fields: a run whose inputs changed meanwhile is
    // not shown.
    int generation_ = 0;
};
