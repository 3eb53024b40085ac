/*
 * Evaluates, negates and names comparison operators held as plain long codes, each by a lookup
 * over the six Operator values with a neutral result for other codes.
 */
#include "GComparatorBase.h"

#include "GLookupTable.h"

// Applying it twice gives back the original operator. The negation of kLess includes equality: 5 <
// 5 fails, and the inverted 5 >= 5 holds.
long GComparatorBase::InvertOperator(long op) {
    switch (op) {
        case kLess:
            return kGreaterOrEqual;
        case kLessOrEqual:
            return kGreater;
        case kEqual:
            return kNotEqual;
        case kNotEqual:
            return kEqual;
        case kGreaterOrEqual:
            return kLess;
        case kGreater:
            return kLessOrEqual;
        default:
            return op;
    }
}

// Equality is exact, with no tolerance: 0.1 + 0.2 does not equal 0.3. If either side is NaN, only
// kNotEqual holds.
bool GComparatorBase::Compare(double value, long op, double reference) {
    switch (op) {
        case kLess:
            return value < reference;
        case kLessOrEqual:
            return value <= reference;
        case kEqual:
            return value == reference;
        case kNotEqual:
            return value != reference;
        case kGreaterOrEqual:
            return value >= reference;
        case kGreater:
            return value > reference;
        default:
            return false;
    }
}

const char* GComparatorBase::OperatorText(long op) {
    static const std::pair<long, const char*> kTexts[] = {
        {kLess, "<"}, {kLessOrEqual, "<="}, {kEqual, "="}, {kNotEqual, "!="}, {kGreaterOrEqual, ">="}, {kGreater, ">"},
    };
    return GLookup(kTexts, op, "");
}
