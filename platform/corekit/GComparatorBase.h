#pragma once

// Comparison operators as checks and selections pass them. A check is given the relation
// that must hold and reports what fails it; a selection selects what satisfies its relation.
// InvertOperator is the logical negation, so a selection with the inverted operator picks
// exactly what the check with the original operator reports.
class GComparatorBase {
public:
    enum Operator : long {
        kLess = 1,
        kLessOrEqual = 2,
        kEqual = 3,
        kNotEqual = 4,
        kGreaterOrEqual = 5,
        kGreater = 6,
    };

    // The negation: < and >=, <= and >, == and != exchange. Other values stay as they are.
    static long InvertOperator(long op);
    // Whether "value op reference" holds; false for an operator outside 1..6.
    static bool Compare(double value, long op, double reference);
    static bool IsValidOperator(long op) { return op >= kLess && op <= kGreater; }
    // "<", "<=", "=", "!=", ">=", ">" (empty for other values).
    static const char* OperatorText(long op);
};
