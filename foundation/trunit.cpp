/*
 * Gives the user interface its labels and tool tips by number, translated into the language in
 * force. Two constant tables with one row per number hold the English source texts; a row can
 * carry its own text or point to another row of the same table. trText() resolves a number through
 * the first table, and trToolTip() goes through the second and falls back to trText() when a
 * number has no tip of its own. trMenu() applies both to a menu. Nothing is cached, so each call
 * reflects the translators installed at that moment.
 */
#include "foundation/trunit.h"

#include <QCoreApplication>
#include <QMenu>

namespace {

// Length of both tables and the bound that inRange() checks, so the valid numbers run from 0 to
// 436. A new text takes the number 437 and needs a row at the end of each table and a count of
// 438. The compiler rejects a table with too many rows, but it fills missing rows with a null text
// and the number 0, which would silently show the text or tip of number 0. Rows are found by
// position alone; the numbers in the trailing comments are not checked, so a row inserted in the
// middle shifts all later numbers.
const int textCount = 437;

// One row of either table. The two tables read a row without text differently when its number is
// -1: in the tip table it means that the label serves as the tip, while in the text table it would
// resolve to an empty string, so there each row has either a text or a number to reuse. Both
// tables consist of literals and constants and are never written, so reading them needs no set-up
// and no lock.
struct TextEntry {
    // The English text is both the key under which a translation is looked up and what appears
    // when none is found. Changing even one letter of it therefore detaches the existing
    // translations until the translation files follow. QT_TRANSLATE_NOOP leaves the literal as it
    // is and only marks it for the tool that collects texts to translate.
    const char* text; // source text, or null when another number's is reused
    // Looked at only when `text` is null, and always a row of the same table: a number in the text
    // table borrows a label, one in the tip table borrows a tip. The two are independent. Number
    // 423 borrows its label from 1 (`Open`) but its tip from 122 (`Define new colors to the
    // palette from a file...`).
    int sameAs; // that other number, or -1
};

// clang-format off
// Texts: {text, -1} or {nullptr, number whose text is reused}.
const TextEntry textTable[textCount] = {
    { QT_TRANSLATE_NOOP("QTranslationUnit", "New"), -1 }, // 0
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open"), -1 }, // 1
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Close"), -1 }, // 2
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Close all"), -1 }, // 3
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Close others"), -1 }, // 4
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save"), -1 }, // 5
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save as..."), -1 }, // 6
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Create backup"), -1 }, // 7
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Load backup"), -1 }, // 8
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Check errors"), -1 }, // 9
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Run in M.U.G.E.N"), -1 }, // 10
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Exit"), -1 }, // 11
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Undo"), -1 }, // 12
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Redo"), -1 }, // 13
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Cut"), -1 }, // 14
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Copy"), -1 }, // 15
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Paste"), -1 }, // 16
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Find/Replace"), -1 }, // 17
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Find/Replace (multi-line)"), -1 }, // 18
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Left panel"), -1 }, // 19
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Right panel"), -1 }, // 20
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Organizer"), -1 }, // 21
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Action list"), -1 }, // 22
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Calculator"), -1 }, // 23
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Clipboard container"), -1 }, // 24
    { QT_TRANSLATE_NOOP("QTranslationUnit", "State controller list"), -1 }, // 25
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Text toolbar"), -1 }, // 26
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Centralize axis"), -1 }, // 27
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Sprite cross"), -1 }, // 28
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Animation cross"), -1 }, // 29
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Extra cross"), -1 }, // 30
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Rulers"), -1 }, // 31
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Guide lines"), -1 }, // 32
    { QT_TRANSLATE_NOOP("QTranslationUnit", "CLSN 1"), -1 }, // 33
    { QT_TRANSLATE_NOOP("QTranslationUnit", "CLSN 2"), -1 }, // 34
    { QT_TRANSLATE_NOOP("QTranslationUnit", "CLSN 1 default"), -1 }, // 35
    { QT_TRANSLATE_NOOP("QTranslationUnit", "CLSN 2 default"), -1 }, // 36
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Options..."), -1 }, // 37
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Export to HTML"), -1 }, // 38
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Script editor"), -1 }, // 39
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Reference Documentation"), -1 }, // 40
    { QT_TRANSLATE_NOOP("QTranslationUnit", "About..."), -1 }, // 41
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open recent"), -1 }, // 42
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Editor of definitions"), -1 }, // 43
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Editor of sprites"), -1 }, // 44
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Editor of animations"), -1 }, // 45
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Editor of commands"), -1 }, // 46
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Editor of states"), -1 }, // 47
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Editor of sounds"), -1 }, // 48
    { nullptr, 0 }, // 49
    { nullptr, 1 }, // 50
    { nullptr, 5 }, // 51
    { nullptr, 6 }, // 52
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Zoom"), -1 }, // 53
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Actual size"), -1 }, // 54
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Decrease zoom"), -1 }, // 55
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Increase zoom"), -1 }, // 56
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Code"), -1 }, // 57
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Go to line..."), -1 }, // 58
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Previous syntax error"), -1 }, // 59
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Next syntax error"), -1 }, // 60
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Previous deprecation"), -1 }, // 61
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Next deprecation"), -1 }, // 62
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Comment/Uncomment selection"), -1 }, // 63
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Definitions"), -1 }, // 64
    { nullptr, 0 }, // 65
    { nullptr, 1 }, // 66
    { nullptr, 5 }, // 67
    { nullptr, 6 }, // 68
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Sprites"), -1 }, // 69
    { nullptr, 0 }, // 70
    { nullptr, 1 }, // 71
    { nullptr, 5 }, // 72
    { nullptr, 6 }, // 73
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add"), -1 }, // 74
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Delete"), -1 }, // 75
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Change image..."), -1 }, // 76
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save image..."), -1 }, // 77
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save image (aligned)..."), -1 }, // 78
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Crop image"), -1 }, // 79
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Duplicate"), -1 }, // 80
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Delete group"), -1 }, // 81
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Rename group"), -1 }, // 82
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Alignment Tool"), -1 }, // 83
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Image editor"), -1 }, // 84
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Split channels"), -1 }, // 85
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Export..."), -1 }, // 86
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Import..."), -1 }, // 87
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Import from another project..."), -1 }, // 88
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Import from a sprite sheet..."), -1 }, // 89
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Switch to the frame's sprite"), -1 }, // 90
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Group:"), -1 }, // 91
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Index:"), -1 }, // 92
    { QT_TRANSLATE_NOOP("QTranslationUnit", "X axis:"), -1 }, // 93
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Y axis:"), -1 }, // 94
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Previous group"), -1 }, // 95
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Next group"), -1 }, // 96
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move 1px to the left"), -1 }, // 97
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move 1px up"), -1 }, // 98
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move 1px to the right"), -1 }, // 99
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move 1px down"), -1 }, // 100
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Decompress on load"), -1 }, // 101
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show transparency color"), -1 }, // 102
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Switch to the sprite palette"), -1 }, // 103
    { QT_TRANSLATE_NOOP("QTranslationUnit", "OnionSkin"), -1 }, // 104
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align with the guides (top, left)"), -1 }, // 105
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align with the guides (top, right)"), -1 }, // 106
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align with the guides (bottom, left)"), -1 }, // 107
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align with the guides (bottom, right)"), -1 }, // 108
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align with the guides (top, center)"), -1 }, // 109
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align with the guides (bottom, center)"), -1 }, // 110
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align with the guides (center, center)"), -1 }, // 111
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align with the guides (center, left)"), -1 }, // 112
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align with the guides (center, right)"), -1 }, // 113
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Previous sprite"), -1 }, // 114
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Next sprite"), -1 }, // 115
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Palettes"), -1 }, // 116
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Clear"), -1 }, // 117
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Clear all unused"), -1 }, // 118
    { nullptr, 74 }, // 119
    { nullptr, 75 }, // 120
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove all duplicates"), -1 }, // 121
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Change..."), -1 }, // 122
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save as..."), -1 }, // 123
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Switch color count (32-256)"), -1 }, // 124
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remap"), -1 }, // 125
    { nullptr, 12 }, // 126
    { nullptr, 13 }, // 127
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Exchange position of selected colors"), -1 }, // 128
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Color picker"), -1 }, // 129
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Sets the color of the selected slots"), -1 }, // 130
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Apply to the sprites"), -1 }, // 131
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Apply to the groups"), -1 }, // 132
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Advanced palette editor"), -1 }, // 133
    { nullptr, 91 }, // 134
    { nullptr, 92 }, // 135
    { nullptr, 95 }, // 136
    { nullptr, 96 }, // 137
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Previous palette"), -1 }, // 138
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Next palette"), -1 }, // 139
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Animations"), -1 }, // 140
    { nullptr, 0 }, // 141
    { nullptr, 1 }, // 142
    { nullptr, 5 }, // 143
    { nullptr, 6 }, // 144
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Text mode"), -1 }, // 145
    { nullptr, 74 }, // 146
    { nullptr, 75 }, // 147
    { nullptr, 80 }, // 148
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Edit as text"), -1 }, // 149
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save as animated GIF..."), -1 }, // 150
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Play"), -1 }, // 151
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Stop"), -1 }, // 152
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add frame"), -1 }, // 153
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Delete frame"), -1 }, // 154
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Apply time to all next frames"), -1 }, // 155
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Apply flip to all next frames"), -1 }, // 156
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Apply transparency to all next frames"), -1 }, // 157
    { nullptr, 83 }, // 158
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add CLSN 1"), -1 }, // 159
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add CLSN 2"), -1 }, // 160
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Delete selected CLSNs"), -1 }, // 161
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Delete all CLSNs"), -1 }, // 162
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Delete all CLSNs of the current animation"), -1 }, // 163
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Switch CLSN type"), -1 }, // 164
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Switch CLSN default"), -1 }, // 165
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Copy CLSNs of the previous frame"), -1 }, // 166
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Use these CLSNs in all other instances of this frame"), -1 }, // 167
    { nullptr, 88 }, // 168
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Number:"), -1 }, // 169
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Name:"), -1 }, // 170
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Frames:"), -1 }, // 171
    { nullptr, 91 }, // 172
    { nullptr, 92 }, // 173
    { nullptr, 93 }, // 174
    { nullptr, 94 }, // 175
    { nullptr, 97 }, // 176
    { nullptr, 98 }, // 177
    { nullptr, 99 }, // 178
    { nullptr, 100 }, // 179
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Time:"), -1 }, // 180
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Flip:"), -1 }, // 181
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Transparency:"), -1 }, // 182
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Source:"), -1 }, // 183
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Dest:"), -1 }, // 184
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Start loop in this frame"), -1 }, // 185
    { QT_TRANSLATE_NOOP("QTranslationUnit", "X scale:"), -1 }, // 186
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Y scale:"), -1 }, // 187
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Angle:"), -1 }, // 188
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Interpolate:"), -1 }, // 189
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Offset"), -1 }, // 190
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Blend"), -1 }, // 191
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Scale"), -1 }, // 192
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Angle"), -1 }, // 193
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Vertically"), -1 }, // 194
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Horizontally"), -1 }, // 195
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Both"), -1 }, // 196
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Addition"), -1 }, // 197
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Subtraction"), -1 }, // 198
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Previous animation"), -1 }, // 199
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Next animation"), -1 }, // 200
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Previous frame"), -1 }, // 201
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Next frame"), -1 }, // 202
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Commands"), -1 }, // 203
    { nullptr, 0 }, // 204
    { nullptr, 1 }, // 205
    { nullptr, 5 }, // 206
    { nullptr, 6 }, // 207
    { QT_TRANSLATE_NOOP("QTranslationUnit", "States"), -1 }, // 208
    { nullptr, 0 }, // 209
    { nullptr, 1 }, // 210
    { nullptr, 5 }, // 211
    { nullptr, 6 }, // 212
    { QT_TRANSLATE_NOOP("QTranslationUnit", "View variable usage list"), -1 }, // 213
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Insert variable usage log"), -1 }, // 214
    { QT_TRANSLATE_NOOP("QTranslationUnit", "PalFX editor"), -1 }, // 215
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Offset viewer"), -1 }, // 216
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Throw creator"), -1 }, // 217
    { QT_TRANSLATE_NOOP("QTranslationUnit", "New State controller"), -1 }, // 218
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Edit selected"), -1 }, // 219
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Delete selected"), -1 }, // 220
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Sounds"), -1 }, // 221
    { nullptr, 0 }, // 222
    { nullptr, 1 }, // 223
    { nullptr, 5 }, // 224
    { nullptr, 6 }, // 225
    { nullptr, 74 }, // 226
    { nullptr, 75 }, // 227
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Change WAV..."), -1 }, // 228
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save WAV..."), -1 }, // 229
    { nullptr, 80 }, // 230
    { nullptr, 81 }, // 231
    { nullptr, 82 }, // 232
    { nullptr, 151 }, // 233
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Play with loop"), -1 }, // 234
    { nullptr, 152 }, // 235
    { nullptr, 86 }, // 236
    { nullptr, 87 }, // 237
    { nullptr, 88 }, // 238
    { nullptr, 91 }, // 239
    { nullptr, 92 }, // 240
    { nullptr, 95 }, // 241
    { nullptr, 96 }, // 242
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Previous sound"), -1 }, // 243
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Next sound"), -1 }, // 244
    { QT_TRANSLATE_NOOP("QTranslationUnit", "BGs"), -1 }, // 245
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Clear"), -1 }, // 246
    { nullptr, 5 }, // 247
    { nullptr, 151 }, // 248
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Single step"), -1 }, // 249
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Pause"), -1 }, // 250
    { nullptr, 152 }, // 251
    { nullptr, 74 }, // 252
    { nullptr, 75 }, // 253
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Stage"), -1 }, // 254
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Title"), -1 }, // 255
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Select"), -1 }, // 256
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Versus"), -1 }, // 257
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Victory"), -1 }, // 258
    { nullptr, 327 }, // 259
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Option"), -1 }, // 260
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Start X:"), -1 }, // 261
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Start Y:"), -1 }, // 262
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Layer:"), -1 }, // 263
    { QT_TRANSLATE_NOOP("QTranslationUnit", "ID:"), -1 }, // 264
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Position link"), -1 }, // 265
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Mask"), -1 }, // 266
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Type:"), -1 }, // 267
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Animation:"), -1 }, // 268
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Sprite group:"), -1 }, // 269
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Sprite index:"), -1 }, // 270
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Delta X:"), -1 }, // 271
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Delta Y:"), -1 }, // 272
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Velocity X:"), -1 }, // 273
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Velocity Y:"), -1 }, // 274
    { nullptr, 182 }, // 275
    { nullptr, 183 }, // 276
    { nullptr, 184 }, // 277
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Tile X:"), -1 }, // 278
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Tile Y:"), -1 }, // 279
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Spacing:"), -1 }, // 280
    { QT_TRANSLATE_NOOP("QTranslationUnit", "X top:"), -1 }, // 281
    { QT_TRANSLATE_NOOP("QTranslationUnit", "X bottom:"), -1 }, // 282
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Y start:"), -1 }, // 283
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Y delta:"), -1 }, // 284
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Sin X amplitude:"), -1 }, // 285
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Sin X period:"), -1 }, // 286
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Sin X phase:"), -1 }, // 287
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Sin Y amplitude:"), -1 }, // 288
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Sin Y period:"), -1 }, // 289
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Sin Y phase:"), -1 }, // 290
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Background"), -1 }, // 291
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Foreground"), -1 }, // 292
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Normal"), -1 }, // 293
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Animation"), -1 }, // 294
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Parallax"), -1 }, // 295
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Dummy"), -1 }, // 296
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Organizer"), -1 }, // 297
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move one position up"), -1 }, // 298
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move one position down"), -1 }, // 299
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move ten positions up"), -1 }, // 300
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move ten positions down"), -1 }, // 301
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move to the top"), -1 }, // 302
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move to the bottom"), -1 }, // 303
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Organize automatically"), -1 }, // 304
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Thumbnails"), -1 }, // 305
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add selected to the current animation"), -1 }, // 306
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add all to the current animation"), -1 }, // 307
    { QT_TRANSLATE_NOOP("QTranslationUnit", "New animation with selected"), -1 }, // 308
    { QT_TRANSLATE_NOOP("QTranslationUnit", "New animation with all"), -1 }, // 309
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save selected images"), -1 }, // 310
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Stage"), -1 }, // 311
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Z offset:"), -1 }, // 312
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Z offset link:"), -1 }, // 313
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Reset BG"), -1 }, // 314
    { QT_TRANSLATE_NOOP("QTranslationUnit", "X scale:"), -1 }, // 315
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Y scale:"), -1 }, // 316
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Local coord X:"), -1 }, // 317
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Local coord Y:"), -1 }, // 318
    { QT_TRANSLATE_NOOP("QTranslationUnit", "P1 start:"), -1 }, // 319
    { QT_TRANSLATE_NOOP("QTranslationUnit", "P2 start:"), -1 }, // 320
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Bound left:"), -1 }, // 321
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Bound right:"), -1 }, // 322
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Bound high:"), -1 }, // 323
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Vert. follow:"), -1 }, // 324
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Floor tension:"), -1 }, // 325
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Tension:"), -1 }, // 326
    { QT_TRANSLATE_NOOP("QTranslationUnit", "BG controllers"), -1 }, // 327
    { nullptr, 170 }, // 328
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Ctrl ID:"), -1 }, // 329
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Loop time:"), -1 }, // 330
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Start time:"), -1 }, // 331
    { QT_TRANSLATE_NOOP("QTranslationUnit", "End time:"), -1 }, // 332
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Value:"), -1 }, // 333
    { "X:", -1 }, // 334, never translated
    { "Y:", -1 }, // 335, never translated
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Amplitude:"), -1 }, // 336
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Period:"), -1 }, // 337
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Offset:"), -1 }, // 338
    { nullptr, 267 }, // 339
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Null"), -1 }, // 340
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Visibility"), -1 }, // 341
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Enable"), -1 }, // 342
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Set velocity"), -1 }, // 343
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add velocity"), -1 }, // 344
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Set position"), -1 }, // 345
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add position"), -1 }, // 346
    { nullptr, 294 }, // 347
    { QT_TRANSLATE_NOOP("QTranslationUnit", "X Sine"), -1 }, // 348
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Y Sine"), -1 }, // 349
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open palette"), -1 }, // 350
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save current palette"), -1 }, // 351
    { nullptr, 55 }, // 352
    { nullptr, 56 }, // 353
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open image"), -1 }, // 354
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save image"), -1 }, // 355
    { nullptr, 128 }, // 356
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Interval of selected colors in gradient"), -1 }, // 357
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove the duplicate colors"), -1 }, // 358
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add different colors from the other palette"), -1 }, // 359
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Optimized palette for the current image"), -1 }, // 360
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Sort colors by tones"), -1 }, // 361
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Generate a minimal grayscale palette"), -1 }, // 362
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Generate palette from images..."), -1 }, // 363
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Insert the current palette in the images..."), -1 }, // 364
    { nullptr, 12 }, // 365
    { nullptr, 13 }, // 366
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Adapt image to the palette"), -1 }, // 367
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Invert all colors"), -1 }, // 368
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save as group/index..."), -1 }, // 369
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Commit changes"), -1 }, // 370
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Commit sprite changes"), -1 }, // 371
    { nullptr, 129 }, // 372
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Apply"), -1 }, // 373
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Reset"), -1 }, // 374
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Send selection to the left palette"), -1 }, // 375
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Send selection to the right palette"), -1 }, // 376
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Send selected colors to the left palette"), -1 }, // 377
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Send selectied colors to the right palette"), -1 }, // 378
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move canvas"), -1 }, // 379
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move selection"), -1 }, // 380
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Rectangle selection"), -1 }, // 381
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Free selection"), -1 }, // 382
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Color picker"), -1 }, // 383
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Pen"), -1 }, // 384
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Eraser"), -1 }, // 385
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remap pen"), -1 }, // 386
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Paint bucket"), -1 }, // 387
    { nullptr, 0 }, // 388
    { QT_TRANSLATE_NOOP("QTranslationUnit", "File"), -1 }, // 389
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Current group"), -1 }, // 390
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Previous sprite"), -1 }, // 391
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Next sprite"), -1 }, // 392
    { nullptr, 5 }, // 393
    { nullptr, 389 }, // 394
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Layers as sprites"), -1 }, // 395
    { QT_TRANSLATE_NOOP("QTranslationUnit", "New sprite"), -1 }, // 396
    { nullptr, 12 }, // 397
    { nullptr, 13 }, // 398
    { nullptr, 14 }, // 399
    { nullptr, 15 }, // 400
    { nullptr, 16 }, // 401
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Original"), -1 }, // 402
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Centralize canvas"), -1 }, // 403
    { nullptr, 56 }, // 404
    { nullptr, 55 }, // 405
    { nullptr, 54 }, // 406
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Properties"), -1 }, // 407
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Resize"), -1 }, // 408
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Rotate"), -1 }, // 409
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Flip horizontally"), -1 }, // 410
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Flip vertically"), -1 }, // 411
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Crop"), -1 }, // 412
    { QT_TRANSLATE_NOOP("QTranslationUnit", "All"), -1 }, // 413
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Deselect"), -1 }, // 414
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Invert"), -1 }, // 415
    { nullptr, 74 }, // 416
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add from sprite..."), -1 }, // 417
    { nullptr, 75 }, // 418
    { nullptr, 80 }, // 419
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Merge visible"), -1 }, // 420
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Merge all"), -1 }, // 421
    { nullptr, 0 }, // 422
    { nullptr, 1 }, // 423
    { nullptr, 5 }, // 424
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Edit"), -1 }, // 425
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Insert code snippet"), -1 }, // 426
    { QT_TRANSLATE_NOOP("QTranslationUnit", "New code snippet"), -1 }, // 427
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Edit code snippet"), -1 }, // 428
    { QT_TRANSLATE_NOOP("QTranslationUnit", "All supported"), -1 }, // 429
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Discard changes"), -1 }, // 430
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Find"), -1 }, // 431
    { nullptr, 0 }, // 432
    { nullptr, 1 }, // 433
    { nullptr, 5 }, // 434
    { nullptr, 6 }, // 435
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Run"), -1 }, // 436
};

// Tool tips that differ from the text: {tip, -1} or {nullptr, number whose
// tool tip is reused}; any other number uses its text.
const TextEntry tipTable[textCount] = {
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Create a new project"), -1 }, // 0
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open a project"), -1 }, // 1
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Close the current project"), -1 }, // 2
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Close all projects"), -1 }, // 3
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Close all projects, except the current"), -1 }, // 4
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save all files of the current project"), -1 }, // 5
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save all files of the current project as a new project"), -1 }, // 6
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Create a backup of the current project"), -1 }, // 7
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Load a backup of the current project"), -1 }, // 8
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Check errors in the current project"), -1 }, // 9
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Run the current project in M.U.G.E.N"), -1 }, // 10
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Exit the program"), -1 }, // 11
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Undo the last change"), -1 }, // 12
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Redo the last undo operation"), -1 }, // 13
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Cut the selection to the clipboard"), -1 }, // 14
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Copy the selection to the clipboard"), -1 }, // 15
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Paste the selection from the clipboard"), -1 }, // 16
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Find/Replace text in a single line"), -1 }, // 17
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Find/Replace text in multiple lines"), -1 }, // 18
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show/Hide the left panel"), -1 }, // 19
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show/Hide the right panel"), -1 }, // 20
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show/Hide the Organizer (right panel)"), -1 }, // 21
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show/Hide the Action list"), -1 }, // 22
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open the Calculator"), -1 }, // 23
    { nullptr, -1 }, // 24
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show/Hide the State controller template list"), -1 }, // 25
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show/Hide the text toolbar in all text editors"), -1 }, // 26
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Place the main axis at the center of the workspace"), -1 }, // 27
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show/Hide the sprite cross"), -1 }, // 28
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show/Hide the animation cross"), -1 }, // 29
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show/Hide the extra cross"), -1 }, // 30
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show/Hide the Rulers"), -1 }, // 31
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show/Hide the Guide lines"), -1 }, // 32
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show/Hide the CLSN 1"), -1 }, // 33
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show/Hide the CLSN 2"), -1 }, // 34
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show/Hide the CLSN 1 default"), -1 }, // 35
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show/Hide the CLSN 2 default"), -1 }, // 36
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show the Options window"), -1 }, // 37
    { nullptr, -1 }, // 38
    { nullptr, -1 }, // 39
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show the Reference Documentation"), -1 }, // 40
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Show the About window"), -1 }, // 41
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open a recent  project"), -1 }, // 42
    { nullptr, -1 }, // 43
    { nullptr, -1 }, // 44
    { nullptr, -1 }, // 45
    { nullptr, -1 }, // 46
    { nullptr, -1 }, // 47
    { nullptr, -1 }, // 48
    { QT_TRANSLATE_NOOP("QTranslationUnit", "New file (current editor)"), -1 }, // 49
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open file (current editor)"), -1 }, // 50
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save file (current editor)"), -1 }, // 51
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save as a new file (current editor)"), -1 }, // 52
    { nullptr, -1 }, // 53
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Actual size (100%)"), -1 }, // 54
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Decrease the zoom level"), -1 }, // 55
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Increase the zoom level"), -1 }, // 56
    { nullptr, -1 }, // 57
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Go to the specifed line"), -1 }, // 58
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Go to the previous syntax error"), -1 }, // 59
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Go to the next syntax error"), -1 }, // 60
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Go to the previous deprecation"), -1 }, // 61
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Go to the next deprecation"), -1 }, // 62
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Comment/Uncomment all selected lines"), -1 }, // 63
    { nullptr, -1 }, // 64
    { QT_TRANSLATE_NOOP("QTranslationUnit", "New definitions"), -1 }, // 65
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open definitions from a file"), -1 }, // 66
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save definitions"), -1 }, // 67
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save definitions as a new file"), -1 }, // 68
    { nullptr, -1 }, // 69
    { QT_TRANSLATE_NOOP("QTranslationUnit", "New sprites"), -1 }, // 70
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open sprites from a file"), -1 }, // 71
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save sprites"), -1 }, // 72
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save sprites as a new file"), -1 }, // 73
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add one or more sprites"), -1 }, // 74
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove the current sprite"), -1 }, // 75
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Load a new image for the sprite from a file..."), -1 }, // 76
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save one or more sprites as image files..."), -1 }, // 77
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save one or more sprites as image files (aligned)..."), -1 }, // 78
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove free borders from the current sprite"), -1 }, // 79
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Duplicate the current sprite"), -1 }, // 80
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Delete a group of sprites"), -1 }, // 81
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Rename a group of sprites"), -1 }, // 82
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open the Alignment Tool"), -1 }, // 83
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open the Image editor"), -1 }, // 84
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Split the RGB channels of the current sprite as separate sprites"), -1 }, // 85
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Export one or more sprites..."), -1 }, // 86
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Import one or more sprites from an 'Export' file..."), -1 }, // 87
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Import one or more sprites from another opened project..."), -1 }, // 88
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Import sprites from a sprite sheet..."), -1 }, // 89
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Switch to the sprite of the current frame"), -1 }, // 90
    { nullptr, -1 }, // 91
    { nullptr, -1 }, // 92
    { nullptr, -1 }, // 93
    { nullptr, -1 }, // 94
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Previous group of sprites from the current"), -1 }, // 95
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Next group of sprites from the current"), -1 }, // 96
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move the sprite 1px to the left"), -1 }, // 97
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move the sprite 1px up"), -1 }, // 98
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move the sprite 1px to the right"), -1 }, // 99
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Move the sprite 1px down"), -1 }, // 100
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Decompress on load (M.U.G.E.N. 1.x only)"), -1 }, // 101
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Display the current sprite without transparency"), -1 }, // 102
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Switch the current palette to the palette of the sprite"), -1 }, // 103
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Enable OnionSkin"), -1 }, // 104
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align the sprite with the guides (top, left)"), -1 }, // 105
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align the sprite with the guides (top, right)"), -1 }, // 106
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align the sprite with the guides (bottom, left)"), -1 }, // 107
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align the sprite with the guides (bottom, right)"), -1 }, // 108
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align the sprite with the guides (top, center)"), -1 }, // 109
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align the sprite with the guides (bottom, center)"), -1 }, // 110
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align the sprite with the guides (center, center)"), -1 }, // 111
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align the sprite with the guides (center, left)"), -1 }, // 112
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Align the sprite with the guides (center, right)"), -1 }, // 113
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Previous sprite"), -1 }, // 114
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Next sprite"), -1 }, // 115
    { nullptr, -1 }, // 116
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove all palettes"), -1 }, // 117
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove all unused palettes"), -1 }, // 118
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add one or more palettes"), -1 }, // 119
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove the current palette"), -1 }, // 120
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove all duplicate palettes"), -1 }, // 121
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Define new colors to the palette from a file..."), -1 }, // 122
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save the palette as a file..."), -1 }, // 123
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Switch the palette color count (32 to 256 or 256 to 32)"), -1 }, // 124
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open the palette Remap tool"), -1 }, // 125
    { nullptr, -1 }, // 126
    { nullptr, -1 }, // 127
    { nullptr, -1 }, // 128
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Enable the Color picker for quick selection"), -1 }, // 129
    { nullptr, -1 }, // 130
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Apply the current palette to the specified sprites"), -1 }, // 131
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Apply the current palette to sprite groups"), -1 }, // 132
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Edit the palette in the 'Advanced palette editor'"), -1 }, // 133
    { nullptr, -1 }, // 134
    { nullptr, -1 }, // 135
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Previous group of palettes from the current"), -1 }, // 136
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Next group of palettes from the current"), -1 }, // 137
    { nullptr, -1 }, // 138
    { nullptr, -1 }, // 139
    { nullptr, -1 }, // 140
    { QT_TRANSLATE_NOOP("QTranslationUnit", "New animations"), -1 }, // 141
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open animations from a file"), -1 }, // 142
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save animations"), -1 }, // 143
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save animations as a new file"), -1 }, // 144
    { nullptr, -1 }, // 145
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add a new animation"), -1 }, // 146
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove the current animation"), -1 }, // 147
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Duplicate the current animation"), -1 }, // 148
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Edit the current animation as text"), -1 }, // 149
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save the current animation as an animated GIF..."), -1 }, // 150
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Play the current animation"), -1 }, // 151
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Stop the animation"), -1 }, // 152
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add a new frame in the animation"), -1 }, // 153
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove the current frame"), -1 }, // 154
    { nullptr, -1 }, // 155
    { nullptr, -1 }, // 156
    { nullptr, -1 }, // 157
    { nullptr, -1 }, // 158
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Enable/disable the CLSN drawing mode for CLSN 1"), -1 }, // 159
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Enable/disable the CLSN drawing mode for CLSN 2"), -1 }, // 160
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove all selected CLSNs"), -1 }, // 161
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove all CLSNs of the current frame"), -1 }, // 162
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove all CLSNs of the current animation"), -1 }, // 163
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Switch the type of all selected CLSNs"), -1 }, // 164
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Switch all selected CLSNs between regular and default"), -1 }, // 165
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Copy all CLSNs of the previous frame"), -1 }, // 166
    { nullptr, -1 }, // 167
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Import one or more animations from another opened project..."), -1 }, // 168
    { nullptr, -1 }, // 169
    { nullptr, -1 }, // 170
    { nullptr, -1 }, // 171
    { nullptr, -1 }, // 172
    { nullptr, -1 }, // 173
    { nullptr, -1 }, // 174
    { nullptr, -1 }, // 175
    { nullptr, 97 }, // 176
    { nullptr, 98 }, // 177
    { nullptr, 99 }, // 178
    { nullptr, 100 }, // 179
    { nullptr, -1 }, // 180
    { nullptr, -1 }, // 181
    { nullptr, -1 }, // 182
    { nullptr, -1 }, // 183
    { nullptr, -1 }, // 184
    { nullptr, -1 }, // 185
    { nullptr, -1 }, // 186
    { nullptr, -1 }, // 187
    { nullptr, -1 }, // 188
    { nullptr, -1 }, // 189
    { nullptr, -1 }, // 190
    { nullptr, -1 }, // 191
    { nullptr, -1 }, // 192
    { nullptr, -1 }, // 193
    { nullptr, -1 }, // 194
    { nullptr, -1 }, // 195
    { nullptr, -1 }, // 196
    { nullptr, -1 }, // 197
    { nullptr, -1 }, // 198
    { nullptr, -1 }, // 199
    { nullptr, -1 }, // 200
    { nullptr, -1 }, // 201
    { nullptr, -1 }, // 202
    { nullptr, -1 }, // 203
    { QT_TRANSLATE_NOOP("QTranslationUnit", "New commands"), -1 }, // 204
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open commands from a file"), -1 }, // 205
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save commands"), -1 }, // 206
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save commands as a new file"), -1 }, // 207
    { nullptr, -1 }, // 208
    { QT_TRANSLATE_NOOP("QTranslationUnit", "New states"), -1 }, // 209
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open states from a file"), -1 }, // 210
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save states"), -1 }, // 211
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save states as a new file"), -1 }, // 212
    { nullptr, -1 }, // 213
    { nullptr, -1 }, // 214
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open the PalFX editor"), -1 }, // 215
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open the Offset viewer"), -1 }, // 216
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open the Throw creator"), -1 }, // 217
    { nullptr, -1 }, // 218
    { nullptr, -1 }, // 219
    { nullptr, -1 }, // 220
    { nullptr, -1 }, // 221
    { QT_TRANSLATE_NOOP("QTranslationUnit", "New sounds"), -1 }, // 222
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open sounds from a file"), -1 }, // 223
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save sounds"), -1 }, // 224
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save sounds as a new file"), -1 }, // 225
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add one or more sounds"), -1 }, // 226
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove the current sound"), -1 }, // 227
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Load a new WAV for the sound from a file..."), -1 }, // 228
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save the sound as WAV..."), -1 }, // 229
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Duplicate the current sound"), -1 }, // 230
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Delete a group of sounds"), -1 }, // 231
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Rename a group of sounds"), -1 }, // 232
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Play the current sound"), -1 }, // 233
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Play the current sound with infinite loop"), -1 }, // 234
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Stop the sound"), -1 }, // 235
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Export one or more sounds"), -1 }, // 236
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Import one or more sounds from an 'Export' file..."), -1 }, // 237
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Import one or more sounds from another opened project..."), -1 }, // 238
    { nullptr, -1 }, // 239
    { nullptr, -1 }, // 240
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Previous group of sounds from the current"), -1 }, // 241
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Next group of sounds from the current"), -1 }, // 242
    { nullptr, -1 }, // 243
    { nullptr, -1 }, // 244
    { nullptr, -1 }, // 245
    { nullptr, -1 }, // 246
    { nullptr, -1 }, // 247
    { nullptr, -1 }, // 248
    { nullptr, -1 }, // 249
    { nullptr, -1 }, // 250
    { nullptr, -1 }, // 251
    { nullptr, -1 }, // 252
    { nullptr, -1 }, // 253
    { nullptr, -1 }, // 254
    { nullptr, -1 }, // 255
    { nullptr, -1 }, // 256
    { nullptr, -1 }, // 257
    { nullptr, -1 }, // 258
    { nullptr, -1 }, // 259
    { nullptr, -1 }, // 260
    { nullptr, -1 }, // 261
    { nullptr, -1 }, // 262
    { nullptr, -1 }, // 263
    { nullptr, -1 }, // 264
    { nullptr, -1 }, // 265
    { nullptr, -1 }, // 266
    { nullptr, -1 }, // 267
    { nullptr, -1 }, // 268
    { nullptr, -1 }, // 269
    { nullptr, -1 }, // 270
    { nullptr, -1 }, // 271
    { nullptr, -1 }, // 272
    { nullptr, -1 }, // 273
    { nullptr, -1 }, // 274
    { nullptr, -1 }, // 275
    { nullptr, -1 }, // 276
    { nullptr, -1 }, // 277
    { nullptr, -1 }, // 278
    { nullptr, -1 }, // 279
    { nullptr, -1 }, // 280
    { nullptr, -1 }, // 281
    { nullptr, -1 }, // 282
    { nullptr, -1 }, // 283
    { nullptr, -1 }, // 284
    { nullptr, -1 }, // 285
    { nullptr, -1 }, // 286
    { nullptr, -1 }, // 287
    { nullptr, -1 }, // 288
    { nullptr, -1 }, // 289
    { nullptr, -1 }, // 290
    { nullptr, -1 }, // 291
    { nullptr, -1 }, // 292
    { nullptr, -1 }, // 293
    { nullptr, -1 }, // 294
    { nullptr, -1 }, // 295
    { nullptr, -1 }, // 296
    { nullptr, -1 }, // 297
    { nullptr, -1 }, // 298
    { nullptr, -1 }, // 299
    { nullptr, -1 }, // 300
    { nullptr, -1 }, // 301
    { nullptr, -1 }, // 302
    { nullptr, -1 }, // 303
    { nullptr, -1 }, // 304
    { nullptr, -1 }, // 305
    { nullptr, -1 }, // 306
    { nullptr, -1 }, // 307
    { nullptr, -1 }, // 308
    { nullptr, -1 }, // 309
    { nullptr, -1 }, // 310
    { nullptr, -1 }, // 311
    { nullptr, -1 }, // 312
    { nullptr, -1 }, // 313
    { nullptr, -1 }, // 314
    { nullptr, -1 }, // 315
    { nullptr, -1 }, // 316
    { nullptr, -1 }, // 317
    { nullptr, -1 }, // 318
    { nullptr, -1 }, // 319
    { nullptr, -1 }, // 320
    { nullptr, -1 }, // 321
    { nullptr, -1 }, // 322
    { nullptr, -1 }, // 323
    { nullptr, -1 }, // 324
    { nullptr, -1 }, // 325
    { nullptr, -1 }, // 326
    { nullptr, -1 }, // 327
    { nullptr, -1 }, // 328
    { nullptr, -1 }, // 329
    { nullptr, -1 }, // 330
    { nullptr, -1 }, // 331
    { nullptr, -1 }, // 332
    { nullptr, -1 }, // 333
    { nullptr, -1 }, // 334
    { nullptr, -1 }, // 335
    { nullptr, -1 }, // 336
    { nullptr, -1 }, // 337
    { nullptr, -1 }, // 338
    { nullptr, -1 }, // 339
    { nullptr, -1 }, // 340
    { nullptr, -1 }, // 341
    { nullptr, -1 }, // 342
    { nullptr, -1 }, // 343
    { nullptr, -1 }, // 344
    { nullptr, -1 }, // 345
    { nullptr, -1 }, // 346
    { nullptr, -1 }, // 347
    { nullptr, -1 }, // 348
    { nullptr, -1 }, // 349
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open palette from a file..."), -1 }, // 350
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save current palette to a new file..."), -1 }, // 351
    { nullptr, 55 }, // 352
    { nullptr, 56 }, // 353
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Load the current image from a file..."), -1 }, // 354
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save the current image to a file..."), -1 }, // 355
    { nullptr, -1 }, // 356
    { nullptr, -1 }, // 357
    { nullptr, -1 }, // 358
    { nullptr, -1 }, // 359
    { nullptr, -1 }, // 360
    { nullptr, -1 }, // 361
    { nullptr, -1 }, // 362
    { nullptr, -1 }, // 363
    { nullptr, -1 }, // 364
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Undo the last change in the current palette"), -1 }, // 365
    { nullptr, 13 }, // 366
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Adapt image to match the colors of the palette"), -1 }, // 367
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Invert all colors of the palette (keep first and last Alphas)"), -1 }, // 368
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save as group/index in the sprites editor..."), -1 }, // 369
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Commit changes to the current palette"), -1 }, // 370
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Commit image changes to the current sprite"), -1 }, // 371
    { nullptr, 129 }, // 372
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Apply the changes"), -1 }, // 373
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Reset the changes to default"), -1 }, // 374
    { nullptr, -1 }, // 375
    { nullptr, -1 }, // 376
    { nullptr, -1 }, // 377
    { nullptr, -1 }, // 378
    { nullptr, -1 }, // 379
    { nullptr, -1 }, // 380
    { nullptr, -1 }, // 381
    { nullptr, -1 }, // 382
    { nullptr, -1 }, // 383
    { nullptr, -1 }, // 384
    { nullptr, -1 }, // 385
    { nullptr, -1 }, // 386
    { nullptr, -1 }, // 387
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Create a new image"), -1 }, // 388
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open an image from a file..."), -1 }, // 389
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open the current group in separate layers..."), -1 }, // 390
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open the previous sprite"), -1 }, // 391
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Open the next sprite"), -1 }, // 392
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save the image"), -1 }, // 393
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save the image to a new file..."), -1 }, // 394
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save each layer as a sprite based on the group and index of the layers's name"), -1 }, // 395
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Save all layers merged as a new sprite"), -1 }, // 396
    { nullptr, 12 }, // 397
    { nullptr, 13 }, // 398
    { nullptr, 14 }, // 399
    { nullptr, 15 }, // 400
    { nullptr, 16 }, // 401
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Split the viewport with the Original size at left"), -1 }, // 402
    { nullptr, -1 }, // 403
    { nullptr, 56 }, // 404
    { nullptr, 55 }, // 405
    { nullptr, 54 }, // 406
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Canvas properties (format and size)"), -1 }, // 407
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Resize all layers"), -1 }, // 408
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Rotate all layers"), -1 }, // 409
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Flip all layers horizontally"), -1 }, // 410
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Flip all layers vertically"), -1 }, // 411
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove free borders from the image"), -1 }, // 412
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Select the entire canvas"), -1 }, // 413
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Clear any selection"), -1 }, // 414
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Invert the current selection"), -1 }, // 415
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Add a new layer"), -1 }, // 416
    { nullptr, -1 }, // 417
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Remove the current layer"), -1 }, // 418
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Duplicate the current layer"), -1 }, // 419
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Merge all visible layers into one"), -1 }, // 420
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Merge all layers into one"), -1 }, // 421
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Reset all colors of the palette to default"), -1 }, // 422
    { nullptr, 122 }, // 423
    { nullptr, 123 }, // 424
    { nullptr, 133 }, // 425
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Insert the current code snippet"), -1 }, // 426
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Create a new code snippet"), -1 }, // 427
    { QT_TRANSLATE_NOOP("QTranslationUnit", "Edit the current code snippet"), -1 }, // 428
    { nullptr, -1 }, // 429
    { nullptr, -1 }, // 430
    { nullptr, -1 }, // 431
    { nullptr, -1 }, // 432
    { nullptr, -1 }, // 433
    { nullptr, -1 }, // 434
    { nullptr, -1 }, // 435
    { nullptr, -1 }, // 436
};
// clang-format on

QString translated(const char* text)
{
    // The context has to be the same word as in the QT_TRANSLATE_NOOP marks of the tables, or no
    // translation would be found and the English text would come back. The lookup uses only
    // context and text, not the number, so separate rows with equal text, such as 6 and 123 (`Save
    // as...`), share one translation.
    return QCoreApplication::translate("QTranslationUnit", text);
}

// Guards each table access below, since numbers arrive from callers and from `sameAs`. Both ends
// matter: a negative number would read before the table and 437 would read just past it.
bool inRange(QTranslationID id)
{
    return id >= 0 && id < textCount;
}

} // namespace

// Returns the label for a number, following a borrowed row to the one that holds the text. An
// unknown number gives a null string instead of an error, so a wrong number shows up as an empty
// label. The result is a fresh string in the current language; a caller that stored it has to ask
// again after the language changes.
QString QTranslationUnit::trText(QTranslationID id)
{
    // Also ends the recursion below when a row has neither a text nor a valid number to borrow
    // from.
    if (!inRange(id))
        return QString();
    const TextEntry& entry = textTable[id];
    // Borrowing is resolved by calling the method again with the other number, so that number
    // passes the range check and the special case below in its own right. For example 404 leads to
    // 56 and gives `Increase zoom`. At present each borrowed row holds its own text, so one step
    // is enough; longer chains would work, but two rows that point to each other would never end.
    // Editing a row that others borrow changes them all: the text of 6 is also the label of 52,
    // 68, 73, 144, 207, 212, 225 and 435.
    if (!entry.text)
        return trText(entry.sameAs);
    // These two rows are the axis letters `X:` and `Y:`, which carry no translation mark and skip
    // the lookup, so they read the same in each language. The numbers are written out here, so
    // moving the rows means changing this line as well. A row that borrowed from one of them would
    // stay untranslated too, because the recursion arrives here with 334 or 335.
    if (id == 334 || id == 335)
        return QString::fromLatin1(entry.text);
    // Reached only with a row that has its own text, so the pointer handed on is never null.
    return translated(entry.text);
}

// Finds a tip in three steps: the number's own tip, then the tip of the number it borrows from,
// then its label. Number 54 has a tip of its own (`Actual size (100%)`), 406 borrows that one, and
// 24 has neither, so its label `Clipboard container` serves as the tip. A valid number therefore
// ends up with some text, and callers need no fallback of their own.
QString QTranslationUnit::trToolTip(QTranslationID id)
{
    // Has to come before the table is indexed; trText() makes the same check, but only after the
    // row would have been read here.
    if (!inRange(id))
        return QString();
    const TextEntry& entry = tipTable[id];
    // Comes first because a row with its own tip holds -1 in `sameAs`; that value must not be
    // taken to mean that there is no tip.
    if (entry.text)
        return translated(entry.text);
    // Zero is a real number to borrow from, so the test is for not negative instead of not zero.
    // The recursion follows the tip table only: 425 has its own label `Edit` but takes the tip of
    // 133. As with the labels, rows must not borrow from each other in a circle. If a borrowed row
    // had no tip, the result would be the label of that row and not the label of the number first
    // asked for.
    if (entry.sameAs >= 0)
        return trToolTip(entry.sameAs);
    // Uses the number itself, and trText() then applies the borrowing of the text table. Number
    // 126 borrows the label of 12, so its tip is `Undo`, not the longer tip `Undo the last change`
    // that belongs to 12. To get that longer tip a row has to name 12 in the tip table as well, as
    // 397 does.
    return trText(id);
}

// No number has a longer help text, so the parameter is left unnamed and the result is a null
// string for valid and invalid numbers alike. trMenu() still goes through this method, so texts
// added here would reach the menus without a change there.
QString QTranslationUnit::trWhatIsThis(QTranslationID)
{
    return QString();
}

// Fills the four texts of a menu from one number. The menu keeps plain strings and no link to the
// number, so after a change of language this has to be called again for each menu. An invalid
// number is not refused: the strings come back null, and the menu loses its title and tips.
void QTranslationUnit::trMenu(QMenu* menu, QTranslationID id)
{
    // Lets a caller pass a menu that does not exist without testing for it first.
    if (!menu)
        return;
    // The title follows the label table, so a menu whose number borrows a label shows the borrowed
    // text while its tip can still be its own. For 389 the title is `File` and the tip is `Open an
    // image from a file...`.
    menu->setTitle(trText(id));
    menu->setToolTip(trToolTip(id));
    // Read back from the menu instead of being looked up again, so the status bar and the tool tip
    // show the same text. It has to follow setToolTip(): the other way round the status tip would
    // keep the text of the previous call, for example in the old language.
    menu->setStatusTip(menu->toolTip());
    // Sets a null string at present, which clears any help text the menu had before. Code that
    // wants its own text there has to set it after this call.
    menu->setWhatsThis(trWhatIsThis(id));
}
