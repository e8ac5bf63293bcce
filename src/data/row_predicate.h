// A true/false expression compiled once for running over many rows of the
// primary buffer (the filter): comparisons of a column with a constant read
// the rows' stored values directly, and/or/not combine results for a whole
// block of rows at a time, and every other part is handed to the expression
// evaluator for the rows that need it. Results are the evaluator's: 1 true,
// 0 false, -1 null.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct LXInstance;
struct TableData;
struct ExprNode;

class RowPredicate {
public:
    // The expression (a boolean holder or a boolean node) of a report.
    RowPredicate(LXInstance* instance, TableData* table, const ExprNode* expression);
    ~RowPredicate();
    RowPredicate(const RowPredicate&) = delete;
    RowPredicate& operator=(const RowPredicate&) = delete;

    // The values for count primary rows (0-based indexes) into results.
    void Evaluate(const int32_t* rows, int32_t count, int16_t* results);

    // True when no part of the expression goes to the evaluator.
    bool FullyCompiled() const;

    struct Node;

private:
    int Compile(const ExprNode* node);
    void Run(int node, const int32_t* rows, int32_t count, int16_t* results);

    LXInstance* instance_;
    TableData* table_;
    std::vector<Node> nodes_;
    int root_ = -1;
};
