// The sections whose grammar is fixed rather than read from the vocabulary:
// [Info], [Command], [Defaults], [Remap], [Palette Keymap], [Quotes],
// [Statedef], animation actions and the time and ctrlid keys of BGCtrl blocks.
#include "mugensyntax.h"

#include "text/syncolors.h"

#include <climits>

namespace {

bool equalsIgnoringCase(QStringView text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Position of the word in a null-terminated list, ignoring case; -1 if absent.
int indexOf(const char* const* words, QStringView text)
{
    // The null entry ends the search, so every list passed in must have one.
    for (int i = 0; words[i]; ++i)
        if (equalsIgnoringCase(text, words[i]))
            return i;
    return -1;
}

bool isOneOf(const char* const* words, QStringView text)
{
    return indexOf(words, text) >= 0;
}

} // namespace

// Takes the key and its '=' when the current token is one of the keys. Otherwise it consumes
// nothing and reports nothing, so callers can try one list after another. A missing '=' is
// reported by match, yet the result is still true and the caller goes on to the value.
bool QMugenSyntaxProcessor::beginKnownKey(const char* const* keys)
{
    if (!isOneOf(keys, tokenView()))
        return false;
    match(QSynTokId, &colorFormat(QSyntaxColorKeyword));
    match(QSynTokEqual, nullptr);
    return true;
}

// Marks the key and steps over it and its '='. The value stays as the current token:
// parseDefaultsLine, parseRemapLine and parsePaletteKeymapLine go on to check it, while
// parseInfoLine and parseCommandLine leave it unread.
void QMugenSyntaxProcessor::unknownKey(const QString& message)
{
    QTextCharFormat f;
    errorFmt(f, message);
    setFormat(token.start, token.length, f);
    token = nextToken();
    match(QSynTokEqual, nullptr);
}

void QMugenSyntaxProcessor::parseInfoLine()
{
    static const char* const strings[] = { "name", "displayname", "author", nullptr };
    static const char* const localcoord[] = { "localcoord", nullptr };
    static const char* const versiondate[] = { "versiondate", nullptr };
    static const char* const palDefaults[] = { "pal.defaults", nullptr };
    static const char* const mugenversion[] = { "mugenversion", nullptr };
    // The token is known not to be an identifier, so this match must fail: it is there to report
    // the token and step over it.
    if (token.kind != QSynTokId) {
        match(QSynTokId, &colorFormat(QSyntaxColorKeyword));
    } else if (beginKnownKey(strings)) {
        match(QSynTokString, &colorFormat(QSyntaxColorString));
    } else if (beginKnownKey(localcoord)) {
        integer();
        match(QSynTokComma, nullptr);
        integer();
    } else if (beginKnownKey(versiondate)) {
        integer();
        // Either separator will do, also mixed: 1,2,3 and 1/2/3 both pass. When neither follows,
        // the slash is asked for and match reports what stands there.
        for (int i = 0; i < 2; ++i) {
            match(token.kind == QSynTokComma ? QSynTokComma : QSynTokSlash, nullptr);
            integer();
        }
    } else if (beginKnownKey(palDefaults)) {
        integer();
        // One integer is required; INT_MAX lets as many more follow as the line holds.
        optionalParts(&QMugenSyntaxProcessor::integer, INT_MAX);
    } else if (beginKnownKey(mugenversion)) {
        // A version such as 1.0 is scanned as one float token. Anything else must be three
        // integers separated by commas, such as 1,2,3.
        if (token.kind == QSynTokFloat) {
            match(QSynTokFloat, &colorFormat(QSyntaxColorNumber));
        } else {
            integer();
            match(QSynTokComma, nullptr);
            integer();
            match(QSynTokComma, nullptr);
            integer();
        }
    } else {
        unknownKey(tr("Unknown 'Info'' parameter"));
    }
}

void QMugenSyntaxProcessor::parseCommandLine()
{
    static const char* const name[] = { "name", nullptr };
    static const char* const command[] = { "command", nullptr };
    static const char* const times[] = { "time", "buffer.time", nullptr };
    if (token.kind != QSynTokId) {
        match(QSynTokId, &colorFormat(QSyntaxColorKeyword));
    } else if (beginKnownKey(name)) {
        match(QSynTokString, &colorFormat(QSyntaxColorString));
    } else if (beginKnownKey(command)) {
        matchCmdKey(&colorFormat(QSyntaxColorValue));
        while (token.kind == QSynTokComma) {
            token = nextToken();
            matchCmdKey(&colorFormat(QSyntaxColorValue));
        }
    } else if (beginKnownKey(times)) {
        integer();
    } else {
        unknownKey(tr("Unknown 'Command' parameter"));
    }
}

void QMugenSyntaxProcessor::parseDefaultsLine()
{
    static const char* const keys[] = { "command.time", "command.buffer.time", nullptr };
    if (token.kind != QSynTokId) {
        match(QSynTokId, &colorFormat(QSyntaxColorKeyword));
        return;
    }
    // An unknown key does not end the check: unknownKey has also taken the '=', so the value
    // behind it is still read as an integer, like that of a known key.
    if (!beginKnownKey(keys))
        unknownKey(tr("Unknown 'Defaults' parameter"));
    integer();
}

void QMugenSyntaxProcessor::parseRemapLine()
{
    static const char* const buttons[] = { "x", "y", "z", "a", "b", "c", "s", nullptr };
    if (token.kind != QSynTokId) {
        match(QSynTokId, &colorFormat(QSyntaxColorKeyword));
        return;
    }
    if (!beginKnownKey(buttons))
        unknownKey(tr("Unknown 'Remap' parameter"));
    // Three outcomes: no identifier at all, which match reports; a known button, coloured as a
    // value; any other word, marked here with a message of its own.
    if (token.kind != QSynTokId) {
        match(QSynTokId, &colorFormat(QSyntaxColorValue));
    } else if (isOneOf(buttons, tokenView())) {
        match(QSynTokId, &colorFormat(QSyntaxColorValue));
    } else {
        QTextCharFormat f;
        errorFmt(f, tr("Unknown 'Remap' value"));
        setFormat(token.start, token.length, f);
        token = nextToken();
    }
}

void QMugenSyntaxProcessor::parsePaletteKeymapLine()
{
    // Keys such as x2 arrive as one identifier because nextToken accepts digits inside identifiers
    // unless digitsInIds was cleared for that token.
    static const char* const keys[] = { "x", "y", "z", "a", "b", "c", "x2", "y2", "z2", "a2", "b2",
        "c2", nullptr };
    if (token.kind != QSynTokId) {
        match(QSynTokId, &colorFormat(QSyntaxColorKeyword));
        return;
    }
    if (!beginKnownKey(keys))
        unknownKey(tr("Unknown 'Palette Keymap' parameter"));
    integer();
}

void QMugenSyntaxProcessor::parseQuotesLine()
{
    if (token.kind != QSynTokId) {
        match(QSynTokId, &colorFormat(QSyntaxColorKeyword));
        return;
    }
    QTextCharFormat f;
    // The full text must fit, in any case of letters, so victory1 and Victory12 pass while victory
    // and victory123 are marked as unknown.
    if (wholeMatch(QStringLiteral("victory\\d{1,2}"), tokenString(), true))
        f = colorFormat(QSyntaxColorKeyword);
    else
        errorFmt(f, tr("Unknown 'Quotes' parameter"));
    match(QSynTokId, &f);
    match(QSynTokEqual, nullptr);
    match(QSynTokString, &colorFormat(QSyntaxColorString));
}

void QMugenSyntaxProcessor::parseStatedefLine()
{
    static const char* const letterKeys[] = { "type", "movetype", "physics", nullptr };
    static const char* const typeLetters[] = { "s", "c", "a", "l", "u", nullptr };
    static const char* const moveLetters[] = { "a", "i", "h", "u", nullptr };
    static const char* const physicsLetters[] = { "s", "c", "a", "n", "u", nullptr };
    static const char* const expressionKeys[] = { "anim", "ctrl", "poweradd", "juggle", "facep2",
        "hitdefpersist", "movehitpersist", "hitcountpersist", "sprpriority", nullptr };
    static const char* const velset[] = { "velset", nullptr };

    if (token.kind != QSynTokId) {
        match(QSynTokId, &colorFormat(QSyntaxColorKeyword));
        return;
    }
    // The position found here also selects the allowed letters and the message below, so
    // letterKeys, letters and messages must keep the same order: physics is 2 and leads to
    // physicsLetters.
    const int letterKey = indexOf(letterKeys, tokenView());
    if (letterKey >= 0) {
        // Cannot fail, as the key was just found in the same list; it is called to colour the key
        // and take the '='.
        beginKnownKey(letterKeys);
        if (token.kind != QSynTokId) {
            match(QSynTokId, &colorFormat(QSyntaxColorValue));
            return;
        }
        const char* const* letters[] = { typeLetters, moveLetters, physicsLetters };
        if (isOneOf(letters[letterKey], tokenView())) {
            match(QSynTokId, &colorFormat(QSyntaxColorValue));
            return;
        }
        const QString messages[] = { tr("Unknown 'StateDef type' value '%1'"),
            tr("Unknown 'StateDef movetype' value '%1'"),
            tr("Unknown 'StateDef physics' value '%1'") };
        QTextCharFormat f;
        errorFmt(f, messages[letterKey].arg(tokenView()));
        setFormat(token.start, token.length, f);
        token = nextToken();
    } else if (beginKnownKey(expressionKeys)) {
        expression();
    } else if (beginKnownKey(velset)) {
        // The engine reads the x velocity alone too, leaving y at 0.
        expression();
        optionalParts(&QMugenSyntaxProcessor::expression, 1);
    } else {
        // The value of an unknown key is left over.
        QTextCharFormat f;
        errorFmt(f, tr("Unknown 'StateDef' parameter '%1'").arg(tokenView()));
        setFormat(token.start, token.length, f);
        token = nextToken();
        match(QSynTokEqual, nullptr);
    }
}

void QMugenSyntaxProcessor::parseActionLine()
{
    // The first token decides what the line is: an integer opens a frame, a word is compared with
    // the keys below. Other tokens, and words that are not known here, stay the current token
    // without a message.
    if (token.kind == QSynTokInt) {
        parseFrame();
        return;
    }
    if (token.kind != QSynTokId)
        return;
    const QStringView key = tokenView();
    const QTextCharFormat& keyword = colorFormat(QSyntaxColorKeyword);
    if (equalsIgnoringCase(key, "clsn2default") || equalsIgnoringCase(key, "clsn1default")) {
        match(QSynTokId, &keyword);
        match(QSynTokColon, nullptr);
        integer();
    } else if (equalsIgnoringCase(key, "clsn2") || equalsIgnoringCase(key, "clsn1")) {
        match(QSynTokId, &keyword);
        // The bracket separates the two forms: Clsn2[0] = 1,2,3,4 gives one box, while Clsn2: 2
        // has just an integer after a colon.
        if (token.kind == QSynTokOpenBracket) {
            // One box: its index, then its four coordinates.
            token = nextToken();
            integer();
            match(QSynTokCloseBracket, nullptr);
            match(QSynTokEqual, nullptr);
            integer();
            for (int i = 0; i < 3; ++i) {
                match(QSynTokComma, nullptr);
                integer();
            }
        } else {
            match(QSynTokColon, nullptr);
            integer();
        }
    } else if (equalsIgnoringCase(key, "loopstart")) {
        match(QSynTokId, &keyword);
    } else if (equalsIgnoringCase(key, "interpolate")) {
        static const char* const kinds[] = { "offset", "blend", "scale", "angle", nullptr };
        match(QSynTokId, &keyword);
        QTextCharFormat f;
        if (isOneOf(kinds, tokenView()))
            f = keyword;
        else
            errorFmt(f, tr("Unknown interpolation"));
        setFormat(token.start, token.length, f);
        if (token.kind != QSynTokEnd)
            token = nextToken();
    }
}

void QMugenSyntaxProcessor::parseFrame()
{
    // Group, number, x and y offset, display time.
    integer();
    // These fields are required: 0,1,2,3,4 passes, while a missing comma is reported by match.
    for (int i = 0; i < 4; ++i) {
        match(QSynTokComma, nullptr);
        integer();
    }
    static const char* const flips[] = { "h", "v", "hv", "vh", nullptr };
    // Then flip, transparency, x scale, y scale and angle, each optional: a
    // bare comma leaves its field empty.
    for (int field = 0; field < 5 && token.kind == QSynTokComma; ++field) {
        // With 0,0,0,0,5,,A the first turn takes a comma and finds another, so the flip stays
        // empty; that second comma opens the transparency field, which reads A.
        token = nextToken();
        if (token.kind == QSynTokComma)
            continue;
        if (field < 2) {
            // A token of the wrong kind ends the frame without a message from here; it stays
            // current for the caller.
            if (token.kind != QSynTokId)
                return;
            QTextCharFormat f;
            // The engines tell a transparency by its first letter (Add, A1,
            // Sub, S1, AS128D128 ...).
            const QChar first = tokenView().front().toLower();
            // The token is an identifier, so it has a first letter to look at. A flip must be one
            // of the four spellings, in any case of letters; a transparency is accepted on its
            // first letter alone, whatever follows.
            const bool known = field == 0 ? isOneOf(flips, tokenView())
                                          : first == QLatin1Char('a') || first == QLatin1Char('s');
            if (known)
                f = colorFormat(QSyntaxColorValue);
            else
                errorFmt(f, field == 0 ? tr("Unknown flip type") : tr("Unknown transparency"));
            setFormat(token.start, token.length, f);
            token = nextToken();
        } else {
            if (token.kind != QSynTokInt && token.kind != QSynTokFloat)
                return;
            match(token.kind, &colorFormat(QSyntaxColorNumber));
        }
    }
}

// Handles only the two keys it knows and returns true for them, even if the value had errors. On
// false no token was consumed, so the caller can still treat the line another way.
bool QMugenSyntaxProcessor::parseBgCtrlLine()
{
    if (token.kind != QSynTokId)
        return false;
    // How many integers may follow the first: time = 10, 20, 30 uses both extra places, and ctrlid
    // takes up to eleven numbers in all.
    int more = 0;
    if (equalsIgnoringCase(tokenView(), "time"))
        more = 2;
    else if (equalsIgnoringCase(tokenView(), "ctrlid"))
        more = 10;
    else
        return false;
    match(QSynTokId, &colorFormat(QSyntaxColorKeyword));
    match(QSynTokEqual, nullptr);
    integer();
    optionalParts(&QMugenSyntaxProcessor::integer, more);
    return true;
}
