// Any bytes make a store; saving it and reading the saved bytes gives the same store, and
// saving that again gives the same bytes. The check whether a file is read as it stands gives
// the same verdict for the bytes fed in two pieces as for the whole, and what the store writes
// carries no byte-order mark, NUL or lone CR that would make its own file one to leave alone.
#include "common/biginifile.h"
#include "common/textfault.h"

#include <cstdlib>

namespace {

bool SameStore(const TBigInifile& a, const TBigInifile& b)
{
    if (a.SectionCount() != b.SectionCount()) return false;
    for (int s = 0; s < a.SectionCount(); ++s) {
        const tsection* x = a.Sections(s);
        const tsection* y = b.Sections(s);
        if (x->Name() != y->Name() || x->Count() != y->Count()) return false;
        for (int k = 0; k < x->Count(); ++k)
            if (x->Keys(k) != y->Keys(k) || x->Values(k) != y->Values(k)) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const tTextFault fault = TextFaultOf(bytes);
    const qsizetype cut = size == 0 ? 0 : qsizetype(data[0] % (size + 1));
    tTextCheck pieces;
    pieces.Feed(bytes.constData(), cut);
    pieces.Feed(bytes.constData() + cut, bytes.size() - cut);
    if (pieces.Finish() != fault) std::abort();

    TBigInifile first{QString()};
    first.LoadFromBytes(bytes);
    for (int s = 0; s < first.SectionCount(); ++s) {
        const tsection* sec = first.Sections(s);
        if (sec->Name().isEmpty() || sec->Name().size() > kMaxIniText) std::abort();
        for (int k = 0; k < sec->Count(); ++k)
            if (sec->Keys(k).size() + 1 + sec->Values(k).size() > kMaxIniText) std::abort();
    }
    const QByteArray saved = first.SaveToBytes();
    // Text that happens to be UTF-8 throughout still looks like UTF-8 when written.
    const tTextFault written = TextFaultOf(saved);
    if (written != tTextFault::None && written != tTextFault::Utf8) std::abort();
    TBigInifile second{QString()};
    second.LoadFromBytes(saved);
    if (!SameStore(first, second)) std::abort();
    if (second.SaveToBytes() != saved) std::abort();
    return 0;
}
