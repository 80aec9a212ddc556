// The sixteen-byte CString: texts of up to 15 bytes live in the object, longer
// ones on the heap.  Every change is checked against std::string doing the same,
// across the lengths where the storage changes (0, 1, 15, 16, 17, long).
#include "platform/CString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Same expects exactly this room from any text of 15 bytes or fewer when the change under test is
// marked as shortening, so a short text still sitting in a larger heap room fails the check.
constexpr int kInlineRoom = 15;   // GetAllocLength() of a text held in the object

// A text of n bytes: letters with a blank at each end once it is long enough.
std::string Sample(size_t n)
{
    // Builds the letters a, b, c, and so on, starting again after z.
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += char('a' + i % 26);
    // Sample(5) gives " bcd ", which gives Trim and TrimRight something to strip; samples of 0 to
    // 2 bytes keep all their letters.
    if (n >= 3) {
        s.front() = ' ';
        s.back() = ' ';
    }
    return s;
}

// Each length sits at or beside a storage edge: 15 fills the object, 16 and 17 are the first
// lengths past it, 31 and 200 are longer heap texts, and 0 to 2 cover the empty text and the
// samples without blanks.
const size_t kLengths[] = {0, 1, 2, 14, 15, 16, 17, 31, 200};

// The text is what the model holds, NUL-terminated, and held in the object
// exactly when it fits there (after a change that may shorten it).
::testing::AssertionResult Same(const CString& c, const std::string& model, bool inlineWhenShort)
{
    // The checks run in order and stop at the first mismatch. Comparing View with the model covers
    // every byte, embedded NULs included.
    if (c.View() != model)
        return ::testing::AssertionFailure()
               << "text \"" << std::string(c.View()) << "\", expected \"" << model << "\"";
    if (c.GetLength() != int(model.size()))
        return ::testing::AssertionFailure() << "length " << c.GetLength();
    // Indexing at the model's length reads the byte just after the text, which must be NUL even
    // when the text itself holds NULs.
    if (c.GetString()[model.size()] != '\0')
        return ::testing::AssertionFailure() << "no NUL after the text";
    if (c.GetAllocLength() < c.GetLength())
        return ::testing::AssertionFailure() << "room " << c.GetAllocLength() << " below the length";
    // Callers pass false after changes that grow or keep the text and after move assignment; there
    // only room of at least the length is required.
    if (inlineWhenShort && model.size() <= size_t(kInlineRoom) && c.GetAllocLength() != kInlineRoom)
        return ::testing::AssertionFailure() << "a short text kept heap room " << c.GetAllocLength();
    return ::testing::AssertionSuccess();
}

// One change under test: on applies it to a CString, model applies the same change to a
// std::string, and afterwards the two must agree byte for byte.
struct Change {
    const char* name;
    std::function<void(CString&)> on;
    std::function<void(std::string&)> model;
    bool shortens;   // a text left short goes back into the object
};

std::string ModelReplace(std::string s, const std::string& from, const std::string& to)
{
    // Mirrors Replace by resuming the search just past the inserted text, so inserted bytes are
    // never matched again. For "aaa" with a replaced by aa, matches are found at 0, 2 and 4,
    // giving six a's.
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

std::string Clamped(const std::string& s, size_t at)
{
    // Keeps the first at bytes, or the whole string when it is shorter.
    return s.substr(0, std::min(at, s.size()));
}

const std::vector<Change>& Changes()
{
    // Built on the first call and shared by every later one. Several entries feed the CString its
    // own bytes (self-append, its own View, its own tail, Insert of GetString()), so the source
    // overlaps the buffer being changed. Entries marked true get the inline-room check.
    static const std::vector<Change> changes = {
        {"+= one char", [](CString& c) { c += 'x'; }, [](std::string& s) { s += 'x'; }, false},
        {"+= 16 bytes", [](CString& c) { c += "0123456789abcdef"; }, [](std::string& s) { s += "0123456789abcdef"; },
         false},
        {"+= CString of 2", [](CString& c) { c += CString("yz"); }, [](std::string& s) { s += "yz"; }, false},
        {"Append 3 blanks", [](CString& c) { c.Append(3, ' '); }, [](std::string& s) { s.append(3, ' '); }, false},
        {"self-append", [](CString& c) { c += c; }, [](std::string& s) { s += std::string(s); }, false},
        {"self-append view", [](CString& c) { c.Append(c.View()); }, [](std::string& s) { s += std::string(s); },
         false},
        {"self-assign",
         [](CString& c) {
             // Assigns the object to itself through a reference; the model is left unchanged, so
             // the text must come through untouched.
             const CString& same = c;
             c = same;
         },
         [](std::string&) {}, false},
        {"assign own tail", [](CString& c) { c = c.View().substr(std::min<size_t>(1, c.View().size())); },
         [](std::string& s) { s.erase(0, std::min<size_t>(1, s.size())); }, true},
        {"Insert char at 1", [](CString& c) { c.Insert(1, 'Q'); },
         [](std::string& s) { s.insert(std::min<size_t>(1, s.size()), 1, 'Q'); }, false},
        {"Insert text at 2", [](CString& c) { c.Insert(2, "<inserted>"); },
         [](std::string& s) { s.insert(std::min<size_t>(2, s.size()), "<inserted>"); }, false},
        {"Insert itself", [](CString& c) { c.Insert(1, c.GetString()); },
         [](std::string& s) { s.insert(std::min<size_t>(1, s.size()), std::string(s)); }, false},
        {"Replace c by CCC", [](CString& c) { c.Replace("c", "CCC"); },
         [](std::string& s) { s = ModelReplace(s, "c", "CCC"); }, true},
        {"Replace bc by nothing", [](CString& c) { c.Replace("bc", ""); },
         [](std::string& s) { s = ModelReplace(s, "bc", ""); }, true},
        {"Replace char", [](CString& c) { c.Replace('d', 'D'); },
         [](std::string& s) {
             // Models Replace('d', 'D') byte by byte; the length never changes.
             for (char& ch : s)
                 if (ch == 'd')
                     ch = 'D';
         },
         false},
        {"Format 20 bytes", [](CString& c) { c.Format("%s|%018d", c.Left(1).GetString(), 7); },
         [](std::string& s) { s = Clamped(s, 1) + "|000000000000000007"; }, true},
        {"Format short", [](CString& c) { c.Format("%d", 42); }, [](std::string& s) { s = "42"; }, true},
        {"AppendFormat", [](CString& c) { c.AppendFormat("[%5d]", 3); }, [](std::string& s) { s += "[    3]"; }, false},
        {"Delete 2 at 1", [](CString& c) { c.Delete(1, 2); },
         [](std::string& s) {
             // Texts of 0 or 1 byte are left unchanged, as Delete at or past the end does. The
             // guard also keeps erase from throwing on the empty string, where position 1 is past
             // the end.
             if (s.size() > 1)
                 s.erase(1, 2);
         },
         true},
        {"Delete all but 15", [](CString& c) { c.Delete(15, 1000); }, [](std::string& s) { s = Clamped(s, 15); }, true},
        {"Trim", [](CString& c) { c.Trim(); },
         [](std::string& s) {
             // find_first_not_of gives npos for an empty or all-blank text, and the min turns that
             // into erasing everything; Sample(3), " b ", trims to "b".
             s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
             while (!s.empty() && s.back() == ' ')
                 s.pop_back();
         },
         true},
        {"TrimLeft a b", [](CString& c) { c.TrimLeft(" a"); },
         [](std::string& s) { s.erase(0, std::min(s.find_first_not_of(" a"), s.size())); }, true},
        {"TrimRight char", [](CString& c) { c.TrimRight(' '); },
         [](std::string& s) {
             while (!s.empty() && s.back() == ' ')
                 s.pop_back();
         },
         true},
        {"Remove a", [](CString& c) { c.Remove('a'); }, [](std::string& s) { std::erase(s, 'a'); }, true},
        {"Truncate 15", [](CString& c) { c.Truncate(15); }, [](std::string& s) { s = Clamped(s, 15); }, true},
        {"Left 15", [](CString& c) { c = c.Left(15); }, [](std::string& s) { s = Clamped(s, 15); }, true},
        {"Mid 1 16", [](CString& c) { c = c.Mid(1, 16); },
         [](std::string& s) { s = s.size() > 1 ? s.substr(1, 16) : ""; }, true},
        {"Right 16", [](CString& c) { c = c.Right(16); },
         [](std::string& s) { s = s.substr(s.size() - std::min<size_t>(16, s.size())); }, true},
        {"Empty", [](CString& c) { c.Empty(); }, [](std::string& s) { s.clear(); }, true},
        {"MakeUpper and reverse", [](CString& c) { c.MakeUpper().MakeReverse(); },
         [](std::string& s) {
             // toupper is given the byte as unsigned char, because passing a negative char is
             // undefined. Under the default C locale only ASCII letters change.
             for (char& ch : s)
                 ch = char(std::toupper(static_cast<unsigned char>(ch)));
             std::reverse(s.begin(), s.end());
         },
         false},
        {"Preallocate 300", [](CString& c) { c.Preallocate(300); }, [](std::string&) {}, false},
    };
    return changes;
}

}   // namespace

TEST(CStringStorage, SixteenBytes)
{
    // The object must be exactly sixteen bytes whatever it holds, and moves must not throw, which
    // standard containers check before moving elements when they regrow.
    EXPECT_EQ(sizeof(CString), 16u);
    EXPECT_TRUE(std::is_nothrow_move_constructible_v<CString>);
    EXPECT_TRUE(std::is_nothrow_move_assignable_v<CString>);
}

// Every change, on every length, once and twice over (the second time from
// whatever storage the first one left), matches std::string.
TEST(CStringStorage, ChangesAcrossTheStorageEdges)
{
    // For example, "+= 16 bytes" on length 0 gives 16 bytes after round 1 (past the object's 15)
    // and 32 after round 2, while "Truncate 15" on length 200 cuts to 15 and then leaves it.
    for (const Change& change : Changes())
        for (const size_t n : kLengths) {
            CString c(Sample(n));
            std::string model = Sample(n);
            for (int round = 1; round <= 2; ++round) {
                change.on(c);
                change.model(model);
                // The message names the change, the starting length and the round, because each
                // change runs eighteen times (nine lengths, two rounds).
                EXPECT_TRUE(Same(c, model, change.shortens)) << change.name << ", length " << n << ", round " << round;
            }
        }
}

TEST(CStringStorage, CopiesAndMovesOfEachLength)
{
    for (const size_t n : kLengths) {
        const std::string text = Sample(n);
        const CString source(text);
        EXPECT_TRUE(Same(source, text, true)) << n;

        CString copy(source);
        EXPECT_TRUE(Same(copy, text, true)) << n;
        copy.SetAt(0, 'Z');   // the copy owns its bytes
        EXPECT_TRUE(Same(source, text, true)) << n;

        // Targets of 0 and 5 bytes sit in the object and targets of 40 and 400 on the heap, so
        // assignment and move are tried for every pairing of source and target storage.
        for (const size_t targetLength : {size_t(0), size_t(5), size_t(40), size_t(400)}) {
            CString target(Sample(targetLength));
            target = source;
            EXPECT_TRUE(Same(target, text, true)) << n << " over " << targetLength;

            CString from(source);
            CString moved(Sample(targetLength));
            moved = std::move(from);
            // Move assignment is not held to the inline-room rule; only text, length, NUL and room
            // of at least the length are checked.
            EXPECT_TRUE(Same(moved, text, false)) << n << " moved over " << targetLength;
            EXPECT_TRUE(Same(from, "", true)) << n;   // emptied, and usable again
            from += "again";
            EXPECT_TRUE(Same(from, "again", true)) << n;
        }

        CString from(source);
        // Move construction, unlike move assignment, is checked with the inline-room rule on both
        // sides.
        const CString built(std::move(from));
        EXPECT_TRUE(Same(built, text, true)) << n;
        EXPECT_TRUE(Same(from, "", true)) << n;

        CString self(source);
        CString& alias = self;
        // Move-assigning through an alias of itself must leave the text as it was.
        self = std::move(alias);
        EXPECT_TRUE(Same(self, text, true)) << n << " moved into itself";
    }
}

TEST(CStringStorage, EmbeddedNulsAreText)
{
    for (const size_t n : kLengths) {
        // Each text is the sample followed by NUL, '#' and NUL, so it is n + 3 bytes long with '#'
        // at index n + 1 (index 1 for n = 0).
        std::string text = Sample(n) + std::string("\0#\0", 3);
        // The constructor that takes a length keeps the NULs as text.
        const CString c(text.data(), int(text.size()));
        EXPECT_TRUE(Same(c, text, true)) << n;
        EXPECT_EQ(c.Find('#'), int(n) + 1) << n;
        EXPECT_EQ(c.Mid(int(n)).View(), std::string_view("\0#\0", 3)) << n;

        CString grown(c);
        grown += c;
        // The doubled text may pass 15 bytes, so the inline-room rule is not applied.
        EXPECT_TRUE(Same(grown, text + text, false)) << n;
        // Deleting the first copy leaves the second one. For n up to 12 that is 15 bytes or fewer,
        // and it must be back in the object.
        grown.Delete(0, int(text.size()));
        EXPECT_TRUE(Same(grown, text, true)) << n;
        EXPECT_EQ(grown, c) << n;
        EXPECT_NE(CString(text.data(), int(text.size()) - 1), c) << n;   // the last NUL counts
        EXPECT_EQ(std::hash<CString>()(grown), std::hash<CString>()(c)) << n;
    }
}

// Equal texts are equal (and hash alike) whichever storage holds them, and
// order is by unsigned bytes, then by length.
TEST(CStringStorage, ComparisonsAcrossStorage)
{
    CString shrunk(std::string(40, 'k'));
    // 40 bytes minus 25 deleted from index 15 leaves 15 bytes.
    shrunk.Delete(15, 25);   // back in the object
    CString heapHeld(std::string(40, 'k'));
    heapHeld.Truncate(16);   // still 16 bytes, on the heap
    const CString inlineHeld(std::string(15, 'k'));
    // Equality compares the same 15 bytes, whether or not the left side ever lived on the heap.
    EXPECT_EQ(shrunk, inlineHeld);
    EXPECT_EQ(shrunk, std::string(15, 'k').c_str());
    EXPECT_EQ(std::hash<CString>()(shrunk), std::hash<CString>()(inlineHeld));

    struct Order {
        CString lower, higher;
    };
    // Each pair differs in one way: a shared prefix where the lower text is shorter, a first byte
    // that decides before length (40 'a's below "b"), or a byte above 127 ranking after 'z'. The
    // empty text ranks below a single NUL.
    const Order orders[] = {
        {CString(std::string(15, 'a')), CString(std::string(16, 'a'))},
        {CString(std::string(16, 'a')), CString(std::string(17, 'a'))},
        {CString(std::string(40, 'a')), CString("b")},
        {CString("a"), CString(std::string(20, 'b'))},
        {CString(std::string(20, 'z')), CString("\xE9")},
        {CString(""), CString(std::string("\0", 1))},
        {heapHeld.Left(15), heapHeld},
    };
    for (const Order& o : orders) {
        const std::string lo(o.lower.View()), hi(o.higher.View());
        EXPECT_LT(o.lower, o.higher) << lo << " < " << hi;
        EXPECT_GT(o.higher, o.lower) << lo << " < " << hi;
        EXPECT_NE(o.lower, o.higher) << lo << " < " << hi;
        // Compare is given GetString(), which reads as a C string ending at the first NUL. The
        // pair whose higher side is a lone NUL would read as empty, so it is skipped.
        if (hi.find('\0') == std::string::npos) {
            EXPECT_LT(o.lower.Compare(o.higher.GetString()), 0) << lo;
        }
    }

    // Texts of 15, 16 and 200 'k's are three distinct keys, and freshly built equal texts must
    // find them.
    std::unordered_set<CString> set = {shrunk, heapHeld, CString(std::string(200, 'k'))};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(set.count(inlineHeld), 1u);
    EXPECT_EQ(set.count(CString(std::string(16, 'k'))), 1u);
}

// Joining keeps both parts whatever storage each is in.
TEST(CStringStorage, JoinsOfEachLength)
{
    // All 81 pairs of lengths are joined three ways: CString + CString, CString + C string, and C
    // string + CString. Sums reach up to 400 bytes, and the inline-room rule applies to each
    // result.
    for (const size_t a : kLengths)
        for (const size_t b : kLengths) {
            const CString x(Sample(a)), y(std::string(b, 'y'));
            const std::string sum = Sample(a) + std::string(b, 'y');
            EXPECT_TRUE(Same(x + y, sum, true)) << a << " + " << b;
            EXPECT_TRUE(Same(x + y.GetString(), sum, true)) << a << " + " << b;
            EXPECT_TRUE(Same(x.GetString() + y, sum, true)) << a << " + " << b;
        }
    // The fill constructor takes the character first and the count second: 16 is the first length
    // past the object, and 0 gives the empty text.
    EXPECT_TRUE(Same(CString('-', 16), std::string(16, '-'), true));
    EXPECT_TRUE(Same(CString('-', 15), std::string(15, '-'), true));
    EXPECT_TRUE(Same(CString('-', 0), "", true));
}
