#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "mining/mining_host.h"

// What the labels of one variable mean on its context: the membership
// functions of small, medium and big (Linguistic), or the basic functions of
// an F-transform antecedent's partition nodes. Empty where there are none
// (a reversed context, an ignored variable, too many nodes to draw).
class TLabelShapes {
public:
    // role: the variable file's role number; cover: 0 quadratic, 1 triangular.
    TLabelShapes(MiningMethod method, int role, double low, double high, int cover, int maxNodes);
    ~TLabelShapes();

    int Count() const { return int(shapes_.size()); }
    const QStringList& Names() const { return names_; }
    double Membership(int shape, double x) const { return shapes_[std::size_t(shape)](x); }

private:
    struct Owned;
    std::unique_ptr<Owned> owned_;
    QStringList names_;
    std::vector<std::function<double(double)>> shapes_;
};
