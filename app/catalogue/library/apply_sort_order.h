#pragma once

#include "services/catalogue/model_enums.h"

#include <algorithm>
#include <vector>

namespace app::catalogue {

// A copy of `list` in its stored order for newest, reversed for oldest. The given list is never changed.
template <class T>
[[nodiscard]] std::vector<T> applySortOrder(services::SortOrderEnum order, const std::vector<T>& list)
{
    std::vector<T> copy = list;
    if (order == services::SortOrderEnum::oldest) {
        std::reverse(copy.begin(), copy.end());
    }
    return copy;
}

} // namespace app::catalogue
