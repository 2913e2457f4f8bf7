// The analysis of one line: section headers, the section state carried from
// line to line, the dispatch of key lines, leftovers and folding levels.
#include "mugensyntax.h"

#include "text/syncolors.h"

#include <QRegularExpression>

#include <climits>

namespace {

// The whole of `text` has to match, since nothing is trimmed. `word` is read as Latin-1.
bool equalsIgnoringCase(QStringView text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Returns a null character when the line is empty or holds only blanks, so callers test `isNull()`
// before taking the result for code.
QChar firstCodeChar(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u != ' ' && u != '\t' && u != '\r' && u != '\n')
            return c;
    }
    return QChar();
}

// Whether the header of a line is a [State ...] header ([Statedef ...] is not).
bool headerIsState(const QString& text)
{
    // Expects a line whose first code character is the bracket, which both calls in isBlockEnded
    // check first. The run of letters right after it is compared as a whole word: "[State 200, 1]"
    // gives "State" and matches, "[Statedef 200]" gives "Statedef" and does not.
    const int open = text.indexOf(QLatin1Char('['));
    int end = open + 1;
    while (end < text.size() && text.at(end).isLetter())
        ++end;
    return equalsIgnoringCase(QStringView(text).mid(open + 1, end - open - 1), "state");
}

// Pairs a header name with the block state it starts. The numbers are the ones the switch in
// parseContent tests, partly as bare literals, so a new section needs an entry here and a case
// there. Without the case its lines fall to parseControllerLine.
struct SectionName {
    const char* name;
    int state;
};

// Header names taken as they stand.
const SectionName PlainSections[] = { { "command", 3 }, { "data", 5 }, { "size", 6 },
    { "velocity", 7 }, { "movement", 8 }, { "camera", 16 }, { "playerinfo", 17 }, { "bound", 18 },
    { "scaling", 19 }, { "shadow", 21 }, { "reflection", 22 } };

// Header names that may carry a two-letter language prefix ([en.Info]).
const SectionName PrefixedSections[] = { { "quotes", 9 }, { "info", 11 }, { "files", 12 },
    { "arcade", 14 }, { "remap", 1 }, { "defaults", 2 }, { "stageinfo", 20 }, { "music", 23 },
    { "bgdef", 24 }, { "scenedef", 30 }, { "def", 29 } };

} // namespace

// Analyses one line in the light of the state the line before ended with. A line starting with a
// bracket goes to parseHeader, any other to parseContent, and both leave `token` on the first
// thing they did not accept, which skipLeftovers then marks. The messages, folding level and
// section flags end up in the block's own data.
void QMugenSyntaxProcessor::highlightBlock(const QString& text)
{
    QSyntaxProcessor::highlightBlock(text);
    QTextEditorBlockData* data = blockData(currentBlockUserData());
    // The first line has no previous state (-1): it starts outside any section.
    const int previous = qMax(0, previousBlockState());
    // StateNone stands for "no change" here: an empty line, a comment or an ordinary key line
    // returns it and so inherits the previous state further down.
    int state = StateNone;
    bool header = false;
    // Both lists serve a single line. They are copied to the block's data even when the line is
    // empty, which replaces whatever an earlier pass stored there.
    messages.clear();
    parentheses.clear();

    if (!text.isEmpty()) {
        beginLine(text);
        token = nextToken();
        if (token.kind == QSynTokOpenBracket) {
            header = true;
            state = parseHeader(text);
        } else {
            state = parseContent(previous);
        }
        skipLeftovers();
    }

    data->messages = messages;
    data->parentheses = parentheses;
    messages.clear();
    parentheses.clear();

    // An unrecognised header leaves the previous section in force.
    if (state == StateNone)
        state = previous;
    // Qt analyses the next block again when this value changes, so an edited header or type line
    // carries its effect down the text.
    setCurrentBlockState(state);

    bool isState = false;
    data->sectionEnd = isBlockEnded(text, isState);

    // The level is relative to the line before. With blank lines between sections, [Statedef] has
    // 0, its keys 1, and the blank line before a [State ...] header stays at 1, as does that
    // header; the controller's keys get 2. The blank line after them falls to 1 if another [State
    // ...] follows and to 0 if a [Statedef ...] does. The first line of the text has level 0.
    int indent = 0;
    const QTextBlock before = currentBlock().previous();
    if (const QTextEditorBlockData* p = before.isValid() ? blockData(before.userData()) : nullptr) {
        const int level = p->foldingIndent;
        // When a blank or comment line above has `sectionEnd` set, the step back was already taken
        // there, and the header just keeps that level.
        if (header && !p->sectionEnd)
            indent = level - 1;
        else if (p->headerLine)
            indent = level + 1;
        else if (!data->sectionEnd || p->sectionEnd)
            indent = level;
        else if (state == StateState || (state >= StateController && state < StateBgElement))
            indent = isState ? level - 1 : level - 2;
        else
            indent = isState ? level : level - 1;
    }
    data->foldingIndent = indent;
    // Set for any line that opens with a bracket, even one parseHeader did not recognise.
    data->headerLine = header;
}

// Turns whatever the line's parser left unread into a syntax error. The parsers rely on this: to
// reject something they simply return with `token` still on it.
void QMugenSyntaxProcessor::skipLeftovers()
{
    if (token.kind == QSynTokEnd)
        return;
    const int start = token.start;
    int length = 0;
    while (token.kind != QSynTokEnd) {
        length += token.length;
        token = nextToken();
    }
    QTextCharFormat f;
    errorFmt(f, tr("Syntax error - code ends before line"), start, length);
    setFormat(start, length, f);
}

// Tells whether a section ends at this line: true for a header, false for a line of code.
// `isState` says whether the header that ends it is a [State ...] one, and stays false whenever
// the result is false.
bool QMugenSyntaxProcessor::isBlockEnded(const QString& text, bool& isState)
{
    isState = false;
    const QChar c = firstCodeChar(text);
    if (c == QLatin1Char('[')) {
        isState = headerIsState(text);
        return true;
    }
    if (!c.isNull() && c != QLatin1Char(';'))
        return false;

    // Blank and comment lines take the answer of the first line after them
    // that holds something. Within one pass the next line of the same run
    // reuses that answer, so a long commented-out block stays linear.
    const QTextBlock current = currentBlock();
    if (m_look.from.isValid() && m_look.from == current.previous() && m_look.target != current) {
        m_look.from = current;
        isState = m_look.isState;
        return m_look.result;
    }
    LookAhead look;
    look.from = current;
    // If the text ends before anything is found, `target` stays invalid, and the next line of the
    // run can still reuse that outcome.
    for (QTextBlock b = current.next(); b.isValid(); b = b.next()) {
        const QString t = b.text();
        const QChar first = firstCodeChar(t);
        if (first.isNull() || first == QLatin1Char(';'))
            continue;
        look.target = b;
        look.result = first == QLatin1Char('[');
        look.isState = look.result && headerIsState(t);
        break;
    }
    m_look = look;
    isState = look.isState;
    return look.result;
}

// Starts with `token` on the opening bracket and ends with it behind the closing one, or at the
// end of the line. Returns the state of the new section, or StateNone if the name is unknown or a
// required part is missing. Errors gather in the one format `header`, which is applied to the
// whole header at the end.
int QMugenSyntaxProcessor::parseHeader(const QString& text)
{
    const int start = token.start;
    QTextCharFormat header = colorFormat(QSyntaxColorBlock);
    token = nextToken();
    int state = StateNone;

    if (token.kind == QSynTokId) {
        const QString name = tokenString();
        const auto is = [&name](const char* word) { return equalsIgnoringCase(name, word); };
        const auto readToClose = [this] {
            while (token.kind != QSynTokCloseBracket && token.kind != QSynTokEnd)
                token = nextToken();
        };
        // Looked up ahead of the chain below so that the whole table takes a single branch there.
        int plain = StateNone;
        for (const SectionName& s : PlainSections)
            if (is(s.name))
                plain = s.state;

        if (is("begin")) {
            token = nextToken();
            if (token.kind == QSynTokId && equalsIgnoringCase(tokenView(), "action")) {
                token = nextToken();
                // The state is set only once the number has been seen, so "[Begin Action]" alone
                // stays StateNone and is reported as an invalid group.
                if (token.kind == QSynTokInt) {
                    state = StateAction;
                    token = nextToken();
                }
            }
        } else if (is("state")) {
            // Has to be taken before readToClose moves the token on. In "[State 200, 1]" the word
            // ends at index 6, where the space is; in "[State]" index 6 holds the bracket, and the
            // error is raised.
            const int after = token.end();
            const bool spaced = after < text.size() && text.at(after) == QLatin1Char(' ');
            // Set before the checks, so the lines below a faulty header are still parsed as those
            // of a state.
            state = StateState;
            readToClose();
            if (token.kind != QSynTokCloseBracket)
                errorFmt(header, tr("Wrong State"), start, token.start - start);
            else if (!spaced)
                errorFmt(header, tr("Space required after State"), start, token.end() - start);
        } else if (is("statedef")) {
            token = nextToken();
            if (token.kind == QSynTokInt) {
                state = StateStatedef;
                token = nextToken();
                // Only the token right after the number is checked. After a comma anything is
                // accepted up to the bracket.
                if (token.kind != QSynTokCloseBracket && token.kind != QSynTokComma)
                    errorFmt(header, tr("Wrong StateDef"));
                readToClose();
            }
        } else if (plain != StateNone) {
            state = plain;
            token = nextToken();
        } else if (is("palette")) {
            token = nextToken();
            if (token.kind == QSynTokId && equalsIgnoringCase(tokenView(), "keymap")) {
                state = StatePaletteKeymap;
                token = nextToken();
            }
        } else if (is("bg") || is("bgctrl") || is("bgctrldef")) {
            // The element's name follows, spaces allowed, unchecked.
            state = is("bg") ? StateBg : is("bgctrl") ? StateBgCtrl : StateBgCtrlDef;
            readToClose();
        } else if (is("scene")) {
            state = StateScene;
            token = nextToken();
            // Lets at most two tokens stand between the name and the bracket. A third one is left
            // in `token` and makes the check at the end fail.
            for (int i = 0; i < 2 && token.kind != QSynTokCloseBracket && token.kind != QSynTokEnd; ++i)
                token = nextToken();
        } else {
            static const QRegularExpression prefixed(
                QRegularExpression::anchoredPattern(QStringLiteral("(?:[a-z]{2,2}\\.)?([^.]+)")),
                QRegularExpression::CaseInsensitiveOption);
            // The pattern has to cover the whole name: "en.Info" and "Info" both capture "Info",
            // while "eng.Info" does not match because a prefix has exactly two letters.
            const QRegularExpressionMatch m = prefixed.match(name);
            if (m.hasMatch()) {
                const QString section = m.captured(1);
                if (equalsIgnoringCase(section, "fnt")) {
                    token = nextToken();
                    if (token.kind == QSynTokId && equalsIgnoringCase(tokenView(), "v2")) {
                        state = StateFntV2;
                        token = nextToken();
                    }
                } else {
                    for (const SectionName& s : PrefixedSections)
                        if (equalsIgnoringCase(section, s.name))
                            state = s.state;
                    if (state != StateNone)
                        token = nextToken();
                }
            }
        }
    }

    // Every branch above must therefore stop on the closing bracket. A known section that lacks it
    // is marked, yet its state is still returned and takes effect.
    if (state == StateNone || token.kind != QSynTokCloseBracket)
        errorFmt(header, tr("Invalid group"));
    // The header colour stops before a trailing comment, which keeps its own.
    const int end = token.kind == QSynTokEnd ? token.start : token.end();
    setFormat(start, end - start, header);
    // Steps over the bracket so that text behind the header, as in "[Info] x", is seen by
    // skipLeftovers.
    if (token.kind != QSynTokEnd)
        token = nextToken();
    return state;
}

// Picks the parser for a line from the section it stands in. Only a type line yields a new state;
// the others return StateNone and so stay in the section.
int QMugenSyntaxProcessor::parseContent(int previous)
{
    if (token.kind == QSynTokEnd)
        return StateNone;
    // In [Statedef] "type" is one of its own keys.
    if (previous != StateStatedef && equalsIgnoringCase(tokenView(), "type"))
        return parseTypeLine(previous);

    // Stands in for the key maps while `mugenProperties` is null.
    static const QMap<QString, QSynInfo> noKeys;
    QMugenSyntaxProperties* p = mugenProperties;
    const auto param = [&](QMap<QString, QSynInfo> QMugenSyntaxProperties::*map, const char* name) {
        parseParam(p ? p->*map : noKeys, QString::fromLatin1(name));
    };
    using P = QMugenSyntaxProperties;

    switch (previous) {
    case StateNone:
    case StateBgCtrl:
    case StateDef:
        break; // nothing is checked: the line is left over
    case StateRemap: parseRemapLine(); break;
    case StateDefaults: parseDefaultsLine(); break;
    case StateCommand: parseCommandLine(); break;
    case StateStatedef: parseStatedefLine(); break;
    case StateQuotes: parseQuotesLine(); break;
    case StateAction: parseActionLine(); break;
    case StateInfo: parseInfoLine(); break;
    case StatePaletteKeymap: parsePaletteKeymapLine(); break;
    // Until a valid type is known, only trigger lines are accepted here. The result can be ignored
    // because a refused line keeps its token and is marked as left over.
    case StateState:
    case StateBg:
    case StateBadType:
        parseTriggerLine();
        break;
    case 5: param(&P::dataKeys, "Data"); break;
    case 6: param(&P::sizeKeys, "Size"); break;
    case 7: param(&P::velocityKeys, "Velocity"); break;
    case 8: param(&P::movementKeys, "Movement"); break;
    case 12: param(&P::filesKeys, "Files"); break;
    case 14: param(&P::arcadeKeys, "Arcade"); break;
    case 16: param(&P::cameraKeys, "Camera"); break;
    case 17: param(&P::playerInfoKeys, "PlayerInfo"); break;
    case 18: param(&P::boundKeys, "Bound"); break;
    case 19: param(&P::scalingKeys, "Scaling"); break;
    case 20: param(&P::stageInfoKeys, "StageInfo"); break;
    case 21: param(&P::shadowKeys, "Shadow"); break;
    case 22: param(&P::reflectionKeys, "Reflection"); break;
    case 23: param(&P::musicKeys, "Music"); break;
    case 24: param(&P::bgDefKeys, "BGDef"); break;
    case StateBgCtrlDef: param(&P::bgControlDefKeys, "BGCtrlDef"); break;
    case StateFntV2: param(&P::fntKeys, "FNT v2"); break;
    case StateSceneDef: param(&P::sceneDefKeys, "SceneDef"); break;
    case StateScene: param(&P::sceneKeys, "Scene"); break;
    default:
        parseControllerLine(previous);
        break;
    }
    return StateNone;
}

// Looks up the value in the list that belongs to the section and returns the start of that list's
// state range plus the position found. The third state controller gives StateController + 2, from
// which parseControllerLine gets back index 2. A type line in a state without a list counts as
// unknown.
int QMugenSyntaxProcessor::parseTypeLine(int previous)
{
    match(QSynTokId, &colorFormat(QSyntaxColorKeyword));
    match(QSynTokEqual, nullptr);

    const QList<QSynStateCtrl*>* list = nullptr;
    int first = 0;
    int room = 0;
    QString unknown;
    QMugenSyntaxProperties* p = mugenProperties;
    switch (previous) {
    case StateState:
        list = p ? &p->stateControllers : nullptr;
        first = StateController;
        room = QMugenSyntaxProperties::MaxStateControllers;
        break;
    case StateBg:
        list = p ? &p->bgControllers : nullptr;
        first = StateBgElement;
        room = QMugenSyntaxProperties::MaxBgControllers;
        unknown = tr("Unknown 'BG' type");
        break;
    case StateBgCtrl:
        list = p ? &p->bgControls : nullptr;
        first = StateBgControl;
        room = QMugenSyntaxProperties::MaxBgControls;
        unknown = tr("Unknown 'BG Ctrl' type");
        break;
    case StateDef:
        list = p ? &p->fntDefs : nullptr;
        first = StateFont;
        // Keeps `first + i` from overflowing, as no other range follows this one.
        room = INT_MAX - StateFont;
        unknown = tr("Unknown 'Def' type");
        break;
    default:
        break;
    }
    if (unknown.isEmpty())
        unknown = tr("Unknown 'State' type");

    QTextCharFormat f;
    const QStringView value = tokenView();
    // `room` cuts the search off so that a long list cannot produce a state outside its own range.
    // Without a list the count is 0 and the value is reported as unknown.
    const int count = list ? int(qMin<qsizetype>(list->size(), room)) : 0;
    for (int i = 0; i < count; ++i) {
        const QSynStateCtrl* ctrl = list->at(i);
        if (ctrl->name.compare(value, Qt::CaseInsensitive) != 0)
            continue;
        // Tested before the name is accepted: a controller that is too new leads to StateBadType,
        // so its own keys are not looked up on the lines below.
        if (previous == StateState && version < ctrl->minVersion) {
            errorFmt(f, tr("Controller invalid for the M.U.G.E.N. version of the current project"));
            setFormat(token.start, token.length, f);
            if (token.kind != QSynTokEnd)
                token = nextToken();
            return StateBadType;
        }
        f = colorFormat(QSyntaxColorController);
        // Deprecation only adds a note. The controller is still accepted and its state returned.
        if (previous == StateState && !ctrl->deprecated.isEmpty() && ctrl->deprecatedVersion <= version)
            deprecateFmt(f, tr("State controller deprecated in the M.U.G.E.N %1").arg(ctrl->deprecated),
                token.start, token.length);
        setFormat(token.start, token.length, f);
        if (token.kind != QSynTokEnd)
            token = nextToken();
        return first + i;
    }
    errorFmt(f, unknown);
    setFormat(token.start, token.length, f);
    if (token.kind != QSynTokEnd)
        token = nextToken();
    // StateNone would keep the section as if no type had been given; this state records that one
    // was, and that it was wrong.
    return StateBadType;
}

// Returns true if the line was a trigger and has been parsed. On false the token has not moved, so
// parseControllerLine can go on to try the controller's own keys.
bool QMugenSyntaxProcessor::parseTriggerLine()
{
    if (token.kind != QSynTokId)
        return false;
    const QStringView key = tokenView();
    bool trigger = equalsIgnoringCase(key, "triggerall");
    // The length test makes sure that something follows the word, and all of it must be digits:
    // "trigger1" passes, "trigger" and "triggerx" do not.
    if (!trigger && key.size() > 7 && key.left(7).compare(QLatin1String("trigger"), Qt::CaseInsensitive) == 0) {
        trigger = true;
        for (const QChar c : key.mid(7))
            trigger = trigger && c.isDigit();
    }
    if (!trigger)
        return false;
    match(QSynTokId, &colorFormat(QSyntaxColorKeyword));
    match(QSynTokEqual, nullptr);
    expression();
    return true;
}

// Undoes the sum made in parseTypeLine to find the entry whose keys apply. It depends on the
// ranges following one another in the order StateController, StateBgElement, StateBgControl,
// StateFont, and on the lists keeping their order while stored states are in use.
void QMugenSyntaxProcessor::parseControllerLine(int state)
{
    if (token.kind != QSynTokId || !mugenProperties)
        return;
    const QList<QSynStateCtrl*>* list = nullptr;
    int index = 0;
    if (state >= StateController && state < StateBgElement) {
        const QStringView key = tokenView();
        // These two keys and the triggers are tried before the controller's own parameters,
        // whichever state controller it is.
        if (equalsIgnoringCase(key, "ignorehitpause") || equalsIgnoringCase(key, "persistent")) {
            match(QSynTokId, &colorFormat(QSyntaxColorKeyword));
            match(QSynTokEqual, nullptr);
            expression();
            return;
        }
        if (parseTriggerLine())
            return;
        list = &mugenProperties->stateControllers;
        index = state - StateController;
    } else if (state >= StateBgElement && state < StateBgControl) {
        list = &mugenProperties->bgControllers;
        index = state - StateBgElement;
    } else if (state >= StateBgControl && state < StateFont) {
        if (parseBgCtrlLine())
            return;
        list = &mugenProperties->bgControls;
        index = state - StateBgControl;
    } else if (state >= StateFont) {
        list = &mugenProperties->fntDefs;
        index = state - StateFont;
    }
    // A state below StateController has set no list. As with an index past the end, the line stays
    // unread and is marked by skipLeftovers.
    if (!list || index >= list->size())
        return;
    const QSynStateCtrl* ctrl = list->at(index);
    // Unlike the lookup in parseTypeLine this comparison minds case, so the list has to hold the
    // name in lower case.
    if (state < StateBgElement && ctrl->name == QLatin1String("null"))
        skipToEnd(); // the null controller takes anything
    else
        parseParam(ctrl->params, ctrl->name);
}
