// Writes the training and test records of every fold `lingmine tune` deals,
// as ARFF files for other learners: the same records, the same folds.
//
//   tune_folds DATA FOLDS SEED OUTDIR COLUMN... CLASS
//
// OUTDIR/trainK.arff and OUTDIR/testK.arff (K from 1) hold the named
// columns in the given order, the last one being the class; a missing value
// is written as "?".

#include "inference/prediction.h"
#include "mining/tune.h"
#include "table/data_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes one ARFF file: every chosen column as a numeric attribute, then the records that belong
// to this side of fold k. The relation is named after the side and k + 1, so test and k = 2 give
// 'test3'.
bool WriteArff(const DataTable& data, const std::vector<int>& columns, const std::vector<int>& fold,
               int k, bool test, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "@relation '" << (test ? "test" : "train") << k + 1 << "'\n";
    for (int c : columns)
        out << "@attribute '" << data.names[static_cast<std::size_t>(c)] << "' numeric\n";
    out << "@data\n";
    // Nine significant digits are enough to read a float back exactly. Output such as
    // -1.23456789e+38 fits easily in 32 bytes.
    char field[32];
    for (int r = 0; r < data.rows.size(); r++) {
        // Test files keep only the records whose fold is k, and training files keep all the
        // others. For example, with fold[r] = 2 and k = 2, a training file sees (true != false)
        // and skips the record.
        if ((fold[static_cast<std::size_t>(r)] == k) != test)
            continue;
        const std::span<const float> row = data.rows[r];
        std::string line;
        for (std::size_t i = 0; i < columns.size(); i++) {
            const float x = row[static_cast<std::size_t>(columns[i])];
            // A NaN in the table is how a missing value arrives; it is written as ARFF's "?".
            if (std::isnan(x))
                std::snprintf(field, sizeof field, "?");
            else
                std::snprintf(field, sizeof field, "%.9g", static_cast<double>(x));
            line += (i > 0 ? "," : "") + std::string(field);
        }
        out << line << '\n';
    }
    // Flushing first means the stream state also covers buffered writes, so a failure to open or
    // write the file returns false.
    out.flush();
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    // At least two names are needed after the four fixed arguments: one column and the class.
    if (argc < 7) {
        std::fprintf(stderr, "usage: tune_folds DATA FOLDS SEED OUTDIR COLUMN... CLASS\n");
        return 2;
    }
    DataTable data;
    std::string error;
    if (!LoadPredictionData(argv[1], data, error)) {
        std::fprintf(stderr, "tune_folds: %s\n", error.c_str());
        return 1;
    }
    // atoi gives 0 for text that is not a number; the folds < 2 check below then rejects it.
    const int folds = std::atoi(argv[2]);
    const std::uint64_t seed = std::strtoull(argv[3], nullptr, 10);
    const std::string outDir = argv[4];
    std::vector<int> columns;
    for (int a = 5; a < argc; a++) {
        int found = -1;
        // The search does not stop at the first match, so if a name occurs twice in the data the
        // last column with that name is used.
        for (std::size_t c = 0; c < data.names.size(); c++)
            if (data.names[c] == argv[a])
                found = static_cast<int>(c);
        if (found < 0) {
            std::fprintf(stderr, "tune_folds: no column %s\n", argv[a]);
            return 1;
        }
        columns.push_back(found);
    }
    if (folds < 2 || data.rows.size() < folds) {
        std::fprintf(stderr, "tune_folds: too few records for %d folds\n", folds);
        return 1;
    }
    // fold[r] is record r's fold, which WriteArff compares with k from 0 to folds - 1. A count and
    // seed entered here as for the tune command give its folds.
    const std::vector<int> fold = AssignFolds(data.rows.size(), folds, seed);
    // Each fold writes its training file and then its test file. The first failed write ends the
    // program, and files already written stay on disk.
    for (int k = 0; k < folds; k++)
        for (const bool test : {false, true}) {
            const std::string path =
                outDir + "/" + (test ? "test" : "train") + std::to_string(k + 1) + ".arff";
            if (!WriteArff(data, columns, fold, k, test, path)) {
                std::fprintf(stderr, "tune_folds: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    return 0;
}
