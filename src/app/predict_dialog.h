#pragma once

#include <QDialog>
#include <QString>

class QChart;
class QChartView;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScatterSeries;
class QLineSeries;
class QValueAxis;
class TFileChooser;

// Predict: runs the inference of a saved rule base on a data file and shows
// the evaluation and every covered record's prediction against its actual
// value. Given its chooser and starting folder; it reaches into no other
// window.
class TPredictDialog : public QDialog {
    Q_OBJECT

public:
    TPredictDialog(TFileChooser& chooser, const QString& initialDir, QWidget* parent = nullptr);

    QLineEdit* EditRules = nullptr;
    QPushButton* btRules = nullptr;
    QLineEdit* EditData = nullptr;
    QPushButton* btData = nullptr;
    QPushButton* btPredict = nullptr;
    QPushButton* btClose = nullptr;
    QPlainTextEdit* MemoEvaluation = nullptr;
    QChartView* ChartView = nullptr;
    QChart* ChartPredicted = nullptr;
    QScatterSeries* SeriesRecords = nullptr;
    QLineSeries* SeriesDiagonal = nullptr;
    QValueAxis* AxisActual = nullptr;
    QValueAxis* AxisPredicted = nullptr;

    // Runs the prediction of the two chosen files; false (with the reason in
    // the memo) when it could not be made.
    bool Predict();

private:
    void ChooseRules();
    void ChooseData();
    void UpdateButtons();

    TFileChooser& chooser;
    QString initialDir;
};
