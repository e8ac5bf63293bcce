// Opcodes of expression nodes and the result type codes of expressions.
// The numbers are a stored format (the definition image keeps them).
#pragma once

#include <cstdint>

// Result type of an expression (ExprType).
enum ExprType : int16_t {
    // The codes do not follow the order of the typed opcodes: string is 0 and number 1 here, while
    // the column opcodes run number 24, string 25. Adding an ExprType to a base opcode would
    // therefore select the wrong one.
    exprString = 0,
    exprNumber = 1,
    exprBoolean = 3,
    exprTime = 5,
    // Date and datetime columns (26 and 28) and literals (31 and 33) have separate opcodes, so
    // code that must tell the two apart has to look at the opcode, not at this type.
    exprDate = 6,  // date or datetime
    exprBitmap = 7,
    exprUntyped = 8,
    exprDecimal = 9,
};

// Opcodes 0-338; 339 and above are invalid.
enum ExprOp : int16_t {
    // Comparisons on numbers; +6 strings, +12 times, +18 dates, +286 decimals.
    opLess = 0, opLessEqual = 1, opNotEqual = 2, opEqual = 3, opGreater = 4, opGreaterEqual = 5,
    // A base plus the number comparison's own value gives the typed opcode: string equality is 6 +
    // 3 = 9, date greater-or-equal is 18 + 5 = 23. The blocks fill 6-23 without a gap, right up to
    // the column opcodes at 24.
    opStringCompareBase = 6, opTimeCompareBase = 12, opDateCompareBase = 18,
    opDecimalCompareBase = 286,
    // Lies outside the base-plus-offset scheme, so a range test for 6-11 does not catch it.
    opStringColumnEqualsLiteral = 271,

    // Column references.
    opColumnNumber = 24, opColumnString = 25, opColumnDate = 26, opColumnTime = 27,
    opColumnDateTime = 28, opColumnDecimal = 285, opColumnReserved = 167,

    // Literals.
    opNumberLiteral = 29, opStringLiteral = 30, opDateLiteral = 31, opTimeLiteral = 32,
    opDateTimeLiteral = 33, opDecimalLiteral = 335,

    // Holder kinds.
    opHolderBoolean = 34, opHolderNumber = 35, opHolderLong = 36, opHolderString = 37,
    opHolderFormat = 38, opHolderDate = 39, opHolderTime = 40, opHolderDateTime = 41,
    // ForEachOperandSlot does not visit the tree of opHolderPointer, nor that of opHolderConstant
    // below.
    opHolderBitmap = 42, opHolderPointer = 43, opHolderDecimal = 299, opHolderList = 182,
    opHolderConstant = 247, opHolderAny = 175,

    // Logic and arithmetic.
    opAnd = 44, opOr = 45, opNot = 46,
    opNegate = 47, opMultiply = 48, opAdd = 49, opSubtract = 50, opDivide = 51, opPower = 159,
    // Negate to divide keep their order at a fixed distance of 245: opMultiply 48 + 245 = 293.
    // opPower is not part of that run.
    opNegateDecimal = 292, opMultiplyDecimal = 293, opAddDecimal = 294, opSubtractDecimal = 295,
    opDivideDecimal = 296, opConcat = 94,

    // Aggregates (aggregate family).
    opPercent = 52, opSum = 53, opAvg = 54, opCount = 55, opCountString = 56, opCountDate = 57,
    opCountTime = 58, opCumulativeSum = 59, opCumulativeCount = 60, opCumulativeAvg = 61,
    opCumulativePercent = 62, opCumulativeMax = 63, opCumulativeMin = 67,
    // First, last, max and min each run number, string, date, time, so opLast 75 + 2 is the date
    // form 77. The decimal forms have no common distance: max is 83 and 315, min 87 and 316.
    opFirst = 71, opFirstString = 72, opFirstDate = 73, opFirstTime = 74,
    opLast = 75, opLastString = 76, opLastDate = 77, opLastTime = 78, opPrevious = 79,
    opMax = 83, opMaxString = 84, opMaxDate = 85, opMaxTime = 86,
    opMin = 87, opMinString = 88, opMinDate = 89, opMinTime = 90,
    opStdev = 171, opStdevp = 172, opVar = 173, opVarp = 174, opMedian = 217, opMode = 218,
    opSumDecimal = 300, opAvgDecimal = 302, opCumulativeSumDecimal = 303, opVarDecimal = 306,
    opVarpDecimal = 307, opModeDecimal = 308, opMedianDecimal = 309, opMaxDecimal = 315,
    opMinDecimal = 316, opLastDecimal = 320, opCountDecimal = 325, opFirstDecimal = 326,
    // LARGE and SMALL family.
    opLarge = 209, opLargeString = 210, opLargeDate = 211, opLargeTime = 212, opLargeDecimal = 319,
    opSmall = 213, opSmallString = 214, opSmallDate = 215, opSmallTime = 216, opSmallDecimal = 321,
    // Aggregate results.
    opAggregateResult = 91, opCumulativeSumResult = 170, opCumulativeSumDecimalResult = 323,
    opDecimalAggregateResult = 336,

    // Functions referred to by name in the compiler.
    opAbs = 138, opAbsDecimal = 310, opMod = 115, opModDecimal = 324,
    opStringOfNumber = 139, opStringOfDate = 140, opStringOfTime = 141, opStringOfString = 180,
    opStringOfDecimal = 332,
    opDateOfString = 160, opDateOfDateTime = 176, opDateOfYMD = 177,
    opDateTimeOfString = 161, opDateTimeOfDate = 179, opTimeOfString = 162, opTimeOfDateTime = 178,
    opIf = 143, opIfString = 144, opIfBitmap = 145, opIfDate = 202, opIfTime = 203, opIfDecimal = 318,
    opCase = 258, opCaseString = 259, opCaseDate = 260, opCaseTime = 261, opCaseDecimal = 317,
    opWhenRange = 262, opWhenEqual = 263, opWhenGreaterEqual = 264, opWhenGreater = 265,
    opWhenLessEqual = 266, opWhenLess = 267, opWhenNotEqual = 268, opValueList = 250,
    opIsNull = 151, opIsNullString = 152, opIsNullDate = 153,
    // 250 is the value list, not the string form of IN, so the typed forms cannot be reached by
    // counting up from opIn.
    opLike = 248, opIn = 249, opInString = 251, opInDate = 252, opInTime = 253, opInDecimal = 333,
    opBetween = 254, opBetweenString = 255, opBetweenDate = 256, opBetweenTime = 257,
    opBetweenDecimal = 334,
    opGetRow = 148, opLookupDisplay = 189, opDayName = 127, opLeft = 96, opRight = 103,
    opLeftA = 279, opRightA = 280, opMid = 100, opMidA = 281, opSpace = 105, opFill = 95,
    opFillA = 278, opReplace = 102, opReplaceA = 283,

    // Crosstab functions: value family 191-201, 311-314; cell family 228-238, 327-330.
    opCrosstabSum = 191, opCrosstabAvg = 192, opCrosstabCount = 193, opCrosstabMin = 194,
    opCrosstabMax = 198, opCrosstabMaxDec = 311, opCrosstabMinDec = 312, opCrosstabSumDec = 313,
    // opCrosstabCellOffset is a distance, not an opcode, though it equals opHolderString. Added to
    // 191-201 it gives the cell family: opCrosstabSum 191 + 37 = 228. It does not fit the decimal
    // functions, since 313 + 37 = 350 is past the last valid opcode.
    opCrosstabAvgDec = 314, opCrosstabCellOffset = 37,
    opCrosstabCellSumDec = 327, opCrosstabCellAvgDec = 328, opCrosstabCellMinDec = 329,
    opCrosstabCellMaxDec = 330,

    // References by name.
    opComputedNumber = 204, opComputedString = 205, opComputedDate = 206, opComputedTime = 207,
    opComputedDecimal = 301,
    opArgumentNumber = 239, opArgumentString = 240, opArgumentDate = 241, opArgumentTime = 242,
    opArgumentDecimal = 331,

    // Host function calls.
    opHostString = 183, opHostDate = 184, opHostNumber = 185, opHostBoolean = 186,
    opHostTime = 187, opHostDecimal = 337,

    // Sort keys.
    opSortKeyFirst = 219, opSortKeyLast = 227,

    // Stored definitions keep these numbers, so a new opcode needs an unused value; one above 338
    // moves both limits here.
    opLastValid = 338,
    opInvalid = 339,
};
