/*
 * Finds method table entries either by the name written in a rule base file or by method identity,
 * so an entry taken from another list such as FunctionalMethodList maps back to its slot in the
 * main table. Searches are linear and the first match wins.
 */
#include "fuzzy/method_tables.h"

const InferenceMethodEntry* FindInferenceMethod(std::string_view name)
{
    for (const InferenceMethodEntry& entry : InferenceMethodTable)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

const DefuzzMethodEntry* FindDefuzzMethod(std::string_view name)
{
    for (const DefuzzMethodEntry& entry : DefuzzMethodTable)
        if (name == entry.name)
            return &entry;
    return nullptr;
}

const InferenceMethodEntry* InferenceTableEntryOf(const InferenceMethodEntry* entry)
{
    if (entry == nullptr)
        return nullptr;
    // Identity is compared, not address, since copied entries live in other arrays.
    for (const InferenceMethodEntry& candidate : InferenceMethodTable)
        if (candidate.function == entry->function)
            return &candidate;
    return nullptr;
}

const DefuzzMethodEntry* DefuzzTableEntryOf(const DefuzzMethodEntry* entry)
{
    if (entry == nullptr)
        return nullptr;
    for (const DefuzzMethodEntry& candidate : DefuzzMethodTable)
        if (candidate.function == entry->function)
            return &candidate;
    return nullptr;
}
