// Whether the program reads a language or settings file as it stands. Those files are
// Windows-1252 text with lines ending in CR LF or LF. A file in another encoding, with NULs,
// or with a CR that ends no CR LF pair would be read as something other than it holds, and
// writing it back would destroy whatever the reader did not see: such a file is left alone.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

enum class tTextFault {
    None,
    Utf8Bom, // a byte-order mark: another encoding
    Utf16LE,
    Utf16BE,
    Utf32LE,
    Utf32BE,
    Utf8,    // no mark, but UTF-8 throughout, with characters beyond ASCII
    Nul,     // NUL ends the text for the reader
    LoneCr,  // a CR not followed by LF: a line end the reader cannot tell from a text's CR
    TooBig,  // far too big for a file of its kind
    NotRead, // a folder, a device, no permission or a read error
};

// The encoding's usual name for the encoding faults; empty for the others.
QString EncodingName(tTextFault fault);

// Checks a text fed in pieces as it is read; gives what it gives for the whole.
class tTextCheck {
public:
    void Feed(const char* data, qsizetype size);
    // The verdict is settled (a NUL after the first bytes): a reader may stop here.
    bool Settled() const { return FNul && FHeadSize == 4; }
    // The verdict for what was fed. A CR as the very last byte ends the last line.
    tTextFault Finish() const;

private:
    unsigned char FHead[4] = {};
    int FHeadSize = 0;
    bool FNul = false;
    bool FLoneCr = false;
    bool FAfterCr = false;
    // UTF-8: still valid, something beyond ASCII seen, continuation bytes still due and the
    // range the next one must lie in.
    bool FUtf8 = true;
    bool FBeyondAscii = false;
    int FPending = 0;
    unsigned char FLow = 0x80, FHigh = 0xBF;
};

tTextFault TextFaultOf(const QByteArray& bytes);

// The files of this run that were left alone, each noted once however often it is read.
struct tLeftAlone {
    QString Path;
    tTextFault Fault;
};
void NoteLeftAlone(const QString& path, tTextFault fault);
// The files noted since the last call; each is handed out once.
std::vector<tLeftAlone> TakeLeftAlone();
// Called after a file is newly noted (from within the reading: what it does had better wait
// for the event loop). An empty function removes it.
void SetLeftAloneListener(std::function<void()> listener);
