/*
 * Builds the membership functions of one variable's labels over its context [low, high]. For the
 * Linguistic method these are three term sets made by settings over that range. For an F-transform
 * antecedent they are one basic function per partition node. Owned holds the objects that the
 * stored lambdas point into, so they live exactly as long as this object.
 */
#include "dialogs/label_shapes.h"

#include <cmath>
#include <exception>

#include "ftransform/partition.h"
#include "fuzzy/fuzzy_param_set.h"
#include "fuzzy/linguistic_settings.h"

struct TLabelShapes::Owned {
    std::unique_ptr<CLinguisticSettings> settings;
    std::vector<std::unique_ptr<CFuzzyParamSet>> sets;
    std::unique_ptr<TFuzzyCovering> covering;
};

TLabelShapes::TLabelShapes(MiningMethod method, int role, double low, double high, int cover,
                           int maxNodes)
    : owned_(std::make_unique<Owned>())
{
    // An empty, reversed or infinite context, or NaN at either end, yields no shapes.
    if (!(low < high) || !std::isfinite(low) || !std::isfinite(high))
        return;
    if (method == MiningMethod::Linguistic) {
        owned_->settings = std::make_unique<CLinguisticSettings>(low, high);
        // A context centred on zero, such as [-5, 5], is divided by high to give [-1, 1]. Any
        // other context maps to [0, 1]; for example, x 3 in [2, 6] gives 0.25.
        const bool symmetric = low == -high;
        for (int kind : {0, 1, 2}) {
            try {
                owned_->sets.push_back(owned_->settings->MakeTermSet(kind, -1));
            } catch (const std::exception&) {
                // A term set that cannot be built is skipped together with its name, so names and
                // shapes stay aligned.
                continue;
            }
            const CFuzzyParamSet* set = owned_->sets.back().get();
            names_.append(QString::fromLatin1(kAtomicTermNames[kind].full));
            shapes_.emplace_back([set, symmetric, low, high](double x) {
                const double u = symmetric ? x / high : (x - low) / (high - low);
                return set->Membership(&u);
            });
        }
    } else if (role > 1 && role <= maxNodes) {
        CoveringParams params;
        params.low = low;
        params.high = high;
        params.nodes = role;
        params.kind = cover == 1 ? kCoverTriangular : kCoverQuadratic;
        owned_->covering = std::make_unique<TFuzzyCovering>(params);
        for (int k = 0; k < role; ++k) {
            const TFuzzyCovering* c = owned_->covering.get();
            names_.append(QStringLiteral("node %1").arg(k + 1));
            shapes_.emplace_back([c, k](double x) { return c->Membership(k, x); });
        }
    }
}

TLabelShapes::~TLabelShapes() = default;
