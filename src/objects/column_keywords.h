// The column object's attribute table (169 entries, ids 0-167; ACCENT and
// BORDER share id 15), sorted for FindKeyword, and the ids by name.
#pragma once

#include <cstdint>

#include "definition/keyword_table.h"

// Gives the attribute names of the column object fixed numeric ids, so that handlers can switch on
// a number instead of comparing text. A caller fetches the table, with its length returned through
// count, looks a name up with FindKeyword and compares the id with the enumerators below. Ids that
// stand for a single bit of the edit style word can go through ColumnStyleBit, which yields the
// style and the bit together.
const KeywordEntry* ColumnKeywords(uint16_t* count);

// Each value must equal the id stored in the table for that name, so changing a number here
// without the table sends a name to the wrong case. Not-found is tested as a negative 16-bit
// number, so ids must stay below 32768.
enum ColumnAttrId : uint16_t {
    caAccessibleDescription = 0, caAccessibleName = 1, caAccessibleRole = 2, caAttributes = 3, caColor = 4,
    caCompute = 5, caId = 6, caRowInDetail = 7, caX = 8, caY = 9, caHeight = 10, caHeightAutosize = 11,
    caWidth = 12, caWidthAutosize = 13, caFormat = 14, caBorder = 15, caBitmapName = 16, caPointer = 17,
    caTabSequence = 18, caAlignment = 19, caName = 20, caBand = 21,
    caCbLeftText = 22, caCbOff = 23, caCbOn = 24, caCbOther = 25, caCbText = 26, caCb3d = 27, caCbThreeD = 28,
    caCbScale = 29,
    caDdlxAllowEdit = 30, caDdlxAutoHScroll = 31, caDdlxCase = 32, caDdlxDataColumn = 33,
    caDdlxDisplayColumn = 34, caDdlxHScrollBar = 35, caDdlxHSplitScroll = 36, caDdlxImeMode = 37,
    caDdlxLimit = 38, caDdlxLines = 39, caDdlxName = 40, caDdlxNilIsNull = 41, caDdlxPercentWidth = 42,
    caDdlxRequired = 43, caDdlxShowList = 44, caDdlxUseAsBorder = 45, caDdlxVScrollBar = 46,
    caDdlbAllowEdit = 47, caDdlbCase = 48, caDdlbNilIsNull = 49, caDdlbShowList = 50, caDdlbAutoHScroll = 51,
    caDdlbImeMode = 52, caDdlbLimit = 53, caDdlbRequired = 54, caDdlbSorted = 55, caDdlbVScrollBar = 56,
    caDdlbUseAsBorder = 57,
    // Id 60 belongs to the drop-down report although it sits among the edit ids, so a range test
    // from 58 to 76 would not pick out the edit style alone.
    caEditAutoSelect = 58, caEditAutoHScroll = 59, caDdlxAutoRetrieve = 60, caEditAutoVScroll = 61,
    caEditCase = 62, caEditCodeTable = 63, caEditDisplayOnly = 64, caEditFormat = 65,
    caEditFocusRectangle = 66, caEditImeMode = 67, caEditLimit = 68, caEditNilIsNull = 69, caEditStyle = 70,
    caEditPassword = 71, caEditRequired = 72, caEditHScrollBar = 73, caEditValidateCode = 74,
    caEditVScrollBar = 75, caEditName = 76,
    caRbColumns = 77, caRbLeftText = 78, caRb3d = 79, caRbThreeD = 80, caRbScale = 81,
    // Describe answers ids 90 to 95 only for an edit mask whose drop-down calendar bit is set.
    caEmMask = 82, caEmImeMode = 83, caEmFocusRectangle = 84, caEmAutoSkip = 85, caEmRequired = 86,
    caEmReadOnly = 87, caEmCodeTable = 88, caEmDdCalendar = 89, caEmDdCalAlignRight = 90,
    caEmDdCalBackColor = 91, caEmDdCalTextColor = 92, caEmDdCalTitleBackColor = 93,
    caEmDdCalTitleTextColor = 94, caEmDdCalTrailingTextColor = 95, caEmSpin = 96, caEmSpinIncr = 97,
    caEmSpinRange = 98, caEmUseFormat = 99,
    caAccelerator = 100, caTag = 101, caType = 102, caMoveable = 103, caProtect = 104, caResizeable = 105,
    caRightToLeft = 106, caVisible = 107, caCriteriaRequired = 108, caCriteriaOverrideEdit = 109,
    caSlideLeft = 110, caSlideUp = 111, caHideSnaked = 112, caCrosstabRepeat = 113, caLineRemove = 114,
    caMultiline = 115,
    // Ids 116 to 127 are answered from the table column, not the object's record. So are caCompute
    // (5) and caBinaryHex (167), which lie outside this run.
    caDbName = 116, caDbAlias = 117, caIdentity = 118, caInitial = 119, caKey = 120, caUpdate = 121,
    caUpdateWhereClause = 122, caValidation = 123, caValidationMsg = 124, caValues = 125,
    caCriteriaDialog = 126, caColType = 127,
    caHtmlLink = 128, caHtmlLinkTarget = 129, caHtmlLinkArgs = 130, caHtmlValueIsHtml = 131,
    caHtmlAppendedHtml = 132, caUseInternalLeading = 133,
    // These nine read the record's separate ink settings and do not depend on the edit style,
    // unlike the ink edit ids that follow.
    caInkAntialiased = 134, caInkColor = 135, caInkFitToCurve = 136, caInkIgnorePressure = 137,
    caInkHeight = 138, caInkWidth = 139, caInkPenTip = 140, caInkTransparency = 141,
    caInkRasterOperation = 142,
    caIeEditBar = 143, caIeFactoid = 144, caIeInkMode = 145, caIeInsertAsText = 146, caIeStatus = 147,
    caIeRecognitionTimer = 148, caIeUseMouseForInput = 149, caIeZoomFactor = 150, caIeAutoSelect = 151,
    caIeAutoHScroll = 152, caIeAutoVScroll = 153, caIeCase = 154, caIeCodeTable = 155, caIeDisplayOnly = 156,
    caIeFormat = 157, caIeFocusRectangle = 158, caIeImeMode = 159, caIeLimit = 160, caIeNilIsNull = 161,
    caIePassword = 162, caIeRequired = 163, caIeHScrollBar = 164, caIeValidateCode = 165,
    caIeVScrollBar = 166, caBinaryHex = 167,
};

// The style word bit of a yes/no or case attribute of an edit style: true
// with the style code and the bit (for a case attribute the upper-case bit;
// the lower-case bit is the next lower one).
bool ColumnStyleBit(int id, uint32_t* style, uint32_t* bit, bool* isCase);
