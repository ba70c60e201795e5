#include "mining/fill_data.h"

#include "ftransform/data_file.h"
#include "fuzzy/ling_term.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/rule_base.h"

namespace {

constexpr int kPollEvery = 4096;

// A term already added as a value of the column, with its pool index.
struct SeenTerm {
    CLingTerm term;
    int valueIndex;
};

bool SameTerm(const CLingTerm& a, const CLingTerm& b)
{
    return a.atomic == b.atomic && a.hedge == b.hedge && a.sign == b.sign &&
           (a.atomic != kAtomicUserTerm || a.userTerm == b.userTerm);
}

} // namespace

bool FillDataRuleBase(CRuleBase& base, const DataTable& table, const DataShape& shape,
                      const std::vector<int>& defaultRoles, int rangeCode, MiningHost* host)
{
    const int records = shape.records;
    const int columns = shape.columns;
    const long long cells = static_cast<long long>(records) * columns;
    long long done = 0;
    int antecedent = 0;
    int succedent = 0;
    for (int column = 0; column < columns; ++column) {
        const VariableIndex variable = defaultRoles[static_cast<std::size_t>(column)] == 0
                                           ? antecedent++
                                           : SuccedentIndex(succedent++);
        CFuzzyVariable* var = base.GetVariable(variable);
        auto* settings = static_cast<CLinguisticSettings*>(var->settings);
        CIntArray& column_indices = var->valueIndices;
        const int first = column_indices.GetSize();
        column_indices.SetSize(first + records);

        // A column has only a few distinct expressions: each one's text goes
        // through AddValue once, later records just take another reference
        // to the same pool value, as AddValue would give them.
        std::vector<SeenTerm> seen;
        char text[kAbbreviatedBufferSize];
        for (int k = 0; k < records; ++k, ++done) {
            if (host != nullptr && done % kPollEvery == 0) {
                if (host->StopRequested())
                    return false;
                host->ReportProgress(static_cast<int>(100 * done / cells));
            }
            CLingTerm term; // a fresh default record: it stays when nothing fits
            settings->DescribeValue(table.rows[k][static_cast<std::size_t>(column)], term,
                                    rangeCode);
            int index = -1;
            for (const SeenTerm& s : seen) {
                if (SameTerm(s.term, term)) {
                    index = s.valueIndex;
                    break;
                }
            }
            if (index >= 0) {
                base.values[index]->AddRef();
            } else {
                term.PrintAbbreviated(text);
                index = base.AddValue(text, variable);
                seen.push_back(SeenTerm{term, index});
            }
            column_indices[first + k] = index;
        }
    }
    base.ResetRuleState();
    return true;
}
