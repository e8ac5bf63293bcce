// EvalRowScope: sets the row that row-dependent attribute values are
// evaluated for and puts the previous row back when it goes.
#pragma once

#include <cstdint>

#include "data/table_data.h"
#include "core/instance.h"

class EvalRowScope {
public:
    EvalRowScope(LXInstance* instance, int32_t row) : table_(instance != nullptr ? instance->tableData : nullptr) {
        if (table_ != nullptr) {
            saved_ = table_->currentRow;
            table_->currentRow = row;
        }
    }
    ~EvalRowScope() {
        if (table_ != nullptr) table_->currentRow = saved_;
    }
    EvalRowScope(const EvalRowScope&) = delete;
    EvalRowScope& operator=(const EvalRowScope&) = delete;

private:
    TableData* table_;
    int32_t saved_ = 0;
};
