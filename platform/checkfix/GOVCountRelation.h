#pragma once

// The six orderings a count may be asked to stand in to a number, in the order the count
// visitors number them: 0 less than, 1 at most, 2 equal to, 3 not equal to, 4 greater than,
// 5 at least. `unknown` is the answer for any other value.
inline bool GOVCountRelationHolds(long relation, long count, long number, bool unknown) {
    switch (relation) {
        case 0:
            return count < number;
        case 1:
            return count <= number;
        case 2:
            return count == number;
        case 3:
            return count != number;
        case 4:
            return count > number;
        case 5:
            return count >= number;
        default:
            return unknown;
    }
}
