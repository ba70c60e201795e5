#include "fuzzy/rule_base_file.h"

#include "fuzzy/fuzzy_param_set.h"
#include "fuzzy/linguistic_settings.h"
#include "fuzzy/rule_base.h"
#include "fuzzy/settings.h"
#include "platform/large_allocation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Collects the text in large pieces: a data rule base has millions of cells,
// and one stream call per piece of a line would dominate the time.
class BufferedWriter {
public:
    explicit BufferedWriter(std::FILE* stream_) : stream(stream_) { buffer.reserve(kChunk + 4096); }
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;
    ~BufferedWriter() { Flush(); }

    void Put(std::string_view text)
    {
        buffer.append(text);
        if (buffer.size() >= kChunk)
            Flush();
    }
    void Put(char c)
    {
        buffer.push_back(c);
        if (buffer.size() >= kChunk)
            Flush();
    }
    void PutInt(int value)
    {
        char text[16];
        int length = std::snprintf(text, sizeof text, "%i", value);
        Put(std::string_view(text, static_cast<std::size_t>(length)));
    }
    void PutDouble(double value)
    {
        char text[32];
        int length = std::snprintf(text, sizeof text, "%g", value);
        Put(std::string_view(text, static_cast<std::size_t>(length)));
    }
    bool Flush()
    {
        if (!buffer.empty() &&
            std::fwrite(buffer.data(), 1, buffer.size(), stream) != buffer.size())
            failed = true;
        buffer.clear();
        return !failed;
    }

    bool failed = false;

private:
    static constexpr std::size_t kChunk = 1 << 18;
    std::FILE* stream;
    std::string buffer;
};

// holder: FindSettingsHolder's answer for the variable.
void WriteBlock(const CRuleBase& base, BufferedWriter& out, int side, int position,
                VariableIndex holder)
{
    const int k = position + 1;
    const VariableIndex v = side == 0 ? position : ~position;
    const CFuzzyVariable* variable = base.GetVariable(v);
    const char* kind = side == 0 ? "AntVariable" : "SucVariable";

    out.Put(kind);
    out.PutInt(k);
    out.Put("\n name=");
    out.Put(variable->name);
    out.Put('\n');

    const CSettings* settings = variable->settings;
    if (holder != OwnSettingsMarker) {
        out.Put(" settings=alias(");
        out.Put(base.GetVariableName(holder));
        out.Put(")\n");
    } else {
        const char* typeName = settings->GetTypeName();
        out.Put(" settings=");
        out.Put(typeName);
        out.Put("\n context=<");
        out.PutDouble(settings->GetLow());
        out.Put(',');
        out.PutDouble(settings->GetHigh());
        out.Put(">\n");
        const auto* linguistic = dynamic_cast<const CLinguisticSettings*>(settings);
        if (std::strcmp(typeName, "linguistic") == 0 && linguistic != nullptr) {
            out.Put(" discretization=");
            out.PutInt(variable->discretization);
            out.Put('\n');
            // Stored order is small kernel end, big kernel start, medium
            // support start, medium centre; the file lists them along the axis.
            double params[4];
            linguistic->GetLingParams(params);
            out.Put(" lingparams=");
            out.PutDouble(params[kSmallKernelEnd]);
            out.Put(' ');
            out.PutDouble(params[kMediumSupportStart]);
            out.Put(' ');
            out.PutDouble(params[kMediumCentre]);
            out.Put(' ');
            out.PutDouble(params[kBigKernelStart]);
            out.Put('\n');
            for (const auto& term : linguistic->userTerms) {
                out.Put(" UserTerm\n  name=");
                for (std::size_t i = 0; i < term->names.size(); i++) {
                    if (i > 0)
                        out.Put(", ");
                    out.Put(term->names[i]);
                }
                out.Put("\n  type=");
                out.Put(term->element->GetTypeName());
                out.Put("\n  parameters=");
                if (const auto* set = dynamic_cast<const CFuzzyParamSet*>(term->element.get())) {
                    std::vector<double> parameters(static_cast<std::size_t>(set->GetParamCount()));
                    set->GetParams(parameters.data());
                    for (double p : parameters) {
                        out.Put(' ');
                        out.PutDouble(p);
                    }
                }
                out.Put("\n End_UserTerm\n");
            }
        }
    }

    out.Put("End_");
    out.Put(kind);
    out.PutInt(k);
    out.Put("\n\n");
}

// Text formatted ahead of writing; its memory serves block after block.
struct TextBlock {
    LargeBuffer bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;
};

// The rule lines: a data rule base has millions, so they are formatted in
// blocks, several blocks at a time (each into its own buffer, kept from round
// to round), and written in order.
class RuleLines {
public:
    explicit RuleLines(const CRuleBase& base) : base_(base)
    {
        // Every pool value as a cell, a blank and the quoted text, one after
        // the other in one string.
        std::size_t widest = 0;
        for (int i = 0; i < static_cast<int>(base.values.size()); i++) {
            const std::size_t start = cells_.size();
            cells_ += " \"";
            if (base.values[i] != nullptr)
                cells_ += base.values[i]->text;
            cells_ += '"';
            starts_.push_back(start);
            lengths_.push_back(static_cast<std::uint32_t>(cells_.size() - start));
            widest = std::max(widest, cells_.size() - start);
        }
        // Short cells (the usual expressions) are copied kShortCopy bytes at
        // a time, what follows them included: a copy of a constant size takes
        // a few instructions, a call per cell would dominate the formatting.
        // The padding keeps the last cell's copy inside the string.
        shortCells_ = widest <= kShortCopy;
        cells_.append(kShortCopy, ' ');
        for (int i = 0; i < base.GetAntecedentCount(); i++)
            antecedents_.push_back(&base.antecedents[i]->valueIndices);
        for (int i = 0; i < base.GetSuccedentCount(); i++)
            succedents_.push_back(&base.succedents[i]->valueIndices);
        // '#', the cells, room for a whole copy of the last one, " |" and the
        // line end.
        lineBound_ = 4 + widest * (antecedents_.size() + succedents_.size()) + kShortCopy;
    }

    // Formats rules [first, last) into out, replacing what it held.
    void Format(int first, int last, TextBlock& out) const
    {
        const std::size_t bound = static_cast<std::size_t>(last - first) * lineBound_;
        if (out.capacity < bound) {
            out.bytes = AllocateLargeBuffer(bound);
            out.capacity = bound;
        }
        char* p = out.bytes.get();
        for (int r = first; r < last; r++) {
            // A producer that forgot ResetRuleState leaves later rules enabled.
            if (static_cast<std::size_t>(r) < base_.enabled.size() &&
                base_.enabled[static_cast<std::size_t>(r)] == 0)
                *p++ = '#';
            for (const IndexColumn* column : antecedents_)
                p = Put(p, (*column)[static_cast<std::size_t>(r)]);
            *p++ = ' ';
            *p++ = '|';
            for (const IndexColumn* column : succedents_)
                p = Put(p, (*column)[static_cast<std::size_t>(r)]);
            *p++ = '\n';
        }
        out.size = static_cast<std::size_t>(p - out.bytes.get());
    }

private:
    static constexpr std::size_t kShortCopy = 32;

    char* Put(char* p, int value) const
    {
        const auto i = static_cast<std::size_t>(value);
        const char* cell = cells_.data() + starts_[i];
        if (shortCells_)
            std::memcpy(p, cell, kShortCopy);
        else
            std::memcpy(p, cell, lengths_[i]);
        return p + lengths_[i];
    }

    const CRuleBase& base_;
    std::string cells_;
    std::vector<std::size_t> starts_;
    std::vector<std::uint32_t> lengths_;
    bool shortCells_ = false;
    std::vector<const IndexColumn*> antecedents_;
    std::vector<const IndexColumn*> succedents_;
    std::size_t lineBound_ = 0;
};

bool WriteRules(const CRuleBase& base, std::FILE* stream, const BlockRunner& runBlocks)
{
    constexpr int kRulesPerBlock = 1 << 13;
    constexpr int kBlocksPerRound = 8;
    const RuleLines lines(base);
    const int ruleCount = base.GetRuleCount();
    std::vector<TextBlock> buffers(kBlocksPerRound);
    for (int round = 0; round < ruleCount; round += kRulesPerBlock * kBlocksPerRound) {
        const int blocks =
            std::min(kBlocksPerRound, (ruleCount - round + kRulesPerBlock - 1) / kRulesPerBlock);
        const auto format = [&](int b) {
            const int first = round + b * kRulesPerBlock;
            lines.Format(first, std::min(ruleCount, first + kRulesPerBlock),
                         buffers[static_cast<std::size_t>(b)]);
        };
        if (runBlocks) {
            if (!runBlocks(blocks, format))
                return false;
        } else
            for (int b = 0; b < blocks; b++)
                format(b);
        for (int b = 0; b < blocks; b++) {
            const TextBlock& text = buffers[static_cast<std::size_t>(b)];
            if (std::fwrite(text.bytes.get(), 1, text.size, stream) != text.size)
                return false;
        }
    }
    return true;
}

} // namespace

void WriteVariableBlock(const CRuleBase& base, std::FILE* stream, int side, int position)
{
    BufferedWriter out(stream);
    const VariableIndex v = side == 0 ? position : ~position;
    WriteBlock(base, out, side, position, base.FindSettingsHolder(base.GetSettings(v), v));
}

bool WriteRuleBase(const CRuleBase& base, std::FILE* stream, const BlockRunner& runBlocks)
{
    // The header names the methods by the first table entry standing for
    // each; a base without such an entry has no header to write.
    const InferenceMethodEntry* inference = InferenceTableEntryOf(base.inferenceMethod);
    const DefuzzMethodEntry* defuzz = DefuzzTableEntryOf(base.defuzzMethod);
    if (inference == nullptr || defuzz == nullptr || base.descriptionType > 2)
        return false;

    BufferedWriter out(stream);
    if (base.comment && !base.comment->empty()) {
        out.Put("!COMMENT!\n");
        out.Put(*base.comment);
        out.Put("\n!END_COMMENT!\n\n");
    }
    out.Put("TypeOfDescription=");
    out.Put(DescriptionTypeWords[base.descriptionType]);
    out.Put("\nInfMethod=");
    out.Put(inference->name);
    out.Put("\nDefuzzMethod=");
    out.Put(defuzz->name);
    out.Put("\nUseFuzzyFilter=");
    out.Put(base.useFuzzyFilter ? "true" : "false");
    out.Put("\n\n");

    const int n = base.GetAntecedentCount();
    const int m = base.GetSuccedentCount();
    const int ruleCount = base.GetRuleCount();
    out.Put("NumberOfAntecedentVariables=");
    out.PutInt(n);
    out.Put("\nNumberOfSuccedentVariables=");
    out.PutInt(m);
    out.Put("\nNumberOfRules=");
    out.PutInt(ruleCount);
    out.Put("\n\n");

    // The holder of each settings object is the first variable that uses it,
    // succedents first, as FindSettingsHolder searches; found in one pass, as
    // asking for every variable would cost variables squared (minutes for a
    // hundred thousand columns).
    std::unordered_map<const CSettings*, VariableIndex> firstUser;
    for (VariableIndex k = -m; k < n; k++)
        firstUser.emplace(base.GetSettings(k), k);
    auto holderOf = [&](VariableIndex v) {
        const VariableIndex first = firstUser.at(base.GetSettings(v));
        return first == v ? OwnSettingsMarker : first;
    };
    for (int i = 0; i < n; i++)
        WriteBlock(base, out, 0, i, holderOf(i));
    for (int i = 0; i < m; i++)
        WriteBlock(base, out, 1, i, holderOf(~i));

    out.Put("RULES\n");
    if (!out.Flush())
        return false;
    if (!WriteRules(base, stream, runBlocks))
        return false;
    out.Put("END_RULES\n");
    return out.Flush() && std::ferror(stream) == 0;
}
