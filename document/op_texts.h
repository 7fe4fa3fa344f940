#pragma once
// An operation's comment ('opcm' slot), its utility texts at the start ('util' slot + 1) and at
// the end ('util' ~slot), and its stock history ('hist' slot): part resources keyed by the
// operation's data slot, so they follow the record when it changes slot.
//
// The texts are stored as little-endian UTF-16 ending in a zero unit, with CR LF line breaks and
// at most 32767 units before the zero. Texts handed in as 8-bit text are read in the part's
// code page (the part custom data value "QV_CODEPAGE", else code page 0, the system's ANSI code
// page); older part versions kept them as 8-bit text in that code page with CR line ends.
#include "platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kOpTextMaxUnits = 32767;

// An integer held in the part's named custom data (its first four bytes, little-endian); false
// when the part has no block of that name or it is shorter. A query a test installs answers in
// place of the part's store.
bool QueryPartCustomInt(const char* name, int32_t* value);
void SetPartCustomDataQuery(bool (*query)(const char* name, int32_t* value));
// The code page of the part's 8-bit texts: "QV_CODEPAGE", else 0.
uint32_t GetPartCodePage();

// A number without an operation has no texts and no history: setters do nothing for it.

// ---- Setters ---------------------------------------------------------------------------------------
// 8-bit text, zero-terminated, in the part code page; the caller's text is never changed. Both
// mark the part changed and announce the change.
void SetOpComment(const char* text, int16_t op);
void SetOpUtilText(const char* text, bool atStart, int16_t op);
// UTF-16 text, zero-terminated; a null text does nothing. SetOpCommentW leaves marking and
// announcing to its caller; SetOpUtilTextW refreshes the tile and announces.
void SetOpCommentW(const char16_t* text, int16_t op);
void SetOpUtilTextW(const char16_t* text, bool atStart, int16_t op);

// A stored text that is there and not empty (its first 16-bit unit is not zero).
bool HasOpComment(int16_t op);
bool HasOpUtilStartText(int16_t op);
bool HasOpUtilEndText(int16_t op);

// Replaces the stock history; an empty sequence only removes it.
void SetOpStockHistory(int16_t op, const std::vector<int32_t>& values);
std::vector<int32_t> GetOpStockHistory(int16_t op);

// An 8-bit text handle in codePage becomes the stored UTF-16 form, in place (lone CRs get an LF).
void ConvertResTextToWide(uint32_t codePage, Handle h);
// A stored UTF-16 text becomes the older 8-bit form (at most 255 bytes in the ANSI code page),
// in place; length is the resource's size in bytes.
void ConvertResTextToNarrow(Handle h, int32_t length);

// ---- Readers ---------------------------------------------------------------------------------------
// Units of the text + one for each lone CR + one for the zero; 0 without a text.
int32_t GetOpCommentLength(int16_t op);
int32_t GetOpUtilTextLength(int16_t op, bool atStart);
// Copy the stored units up to and including the zero into dst (room for the length above);
// the empty text when there is none; nothing when dst is null.
void GetOpCommentW(char16_t* dst, int16_t op);
void GetOpUtilTextW(char16_t* dst, bool atStart, int16_t op);
// The text in the system code page, composed first.
std::string GetOpComment(int16_t op);
std::string GetOpUtilText(bool atStart, int16_t op);
// The same into a caller's buffer of size bytes (2 x the length when size is negative), cut to
// fit and zero-terminated.
void GetOpCommentA(char* buffer, int16_t op, int32_t size);
void GetOpUtilTextA(char* buffer, bool atStart, int16_t op, int32_t size);
