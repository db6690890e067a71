#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Splits pasted HTML into text and tags as HTML5's tokenizer does, in one pass over it:
// comments, bogus comments (Word's <![if ...]>, </ b>, <?...>), document types and CDATA
// sections give nothing; a '<' that starts no tag is text; NUL characters are dropped
// from text, and replaced in the text of a textarea, a title or plaintext; the contents
// of scripts, style sheets and the like are skipped whole, but in svg or math;
// character references are decoded (HtmlCharacterReferences). Time and memory grow with
// the length of the HTML whatever it holds: nothing is ever searched again.
class HtmlTokenizer
{
public:
    struct Attribute
    {
        std::string_view name;
        std::string_view value;
    };
    struct Tag
    {
        // In lower case.
        std::string_view name;
        // Those the sink keeps, in the order written, repeated names included (the
        // first one counts).
        std::vector<Attribute> attributes;
        bool selfClosing = false;
    };
    // A document type: its name as written, its public identifier if it has one, and
    // whether it has a system identifier; a malformed one forces quirks mode.
    struct DocumentType
    {
        std::string_view name;
        std::optional<std::string_view> publicId;
        bool hasSystemId = false;
        bool forcesQuirks = false;
    };
    // What the tokenizer hands on, in the order of the HTML.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual void OnText(std::string_view utf8) = 0;
        virtual void OnStartTag(const Tag& tag) = 0;
        virtual void OnEndTag(std::string_view name) = 0;
        // The contents of a script, a style sheet or the like, as written, right after
        // its start tag.
        virtual void OnRawText(std::string_view text) = 0;
        virtual void OnDocumentType(const DocumentType& documentType) = 0;
        // Whether start tags bring their attributes of this name (in lower case).
        virtual bool KeepsAttribute(std::string_view name) const = 0;
        // Inside svg or math, where a style or script holds markup like any element.
        virtual bool InForeignContent() const = 0;
    };

    static void Tokenize(std::string_view html, Sink& sink);

private:
    HtmlTokenizer(std::string_view html, Sink& sink);
    void run();
    // What text does with a NUL character: HTML5 drops it from a page's text, but
    // replaces it in text that holds no tags.
    enum class Nul { Dropped, Replaced };
    void text(std::size_t end, Nul nul = Nul::Dropped);
    void plainText();
    void tagOpen();
    void endTagOpen();
    void markupDeclaration();
    void documentType(std::string_view declaration);
    void startTag();
    bool readAttributes();
    std::string_view attributeValue(bool decode);
    std::string_view nameEndingAt(std::size_t end, std::string& storage);
    std::string_view rewrittenValue(std::string_view value);
    // Where the end tag that closes a script or similar element starts, or the end.
    std::size_t endOfRawText(std::string_view name) const;
    void afterStartTag(std::string_view name);
    void skipPast(std::string_view terminator);

    std::string_view html_;
    Sink& sink_;
    std::size_t at_ = 0;
    Tag tag_;
    // Names and values with capitals, references or NUL characters, rewritten; their
    // storage lasts until the tag is handed on.
    std::deque<std::string> rewritten_;
    std::string attributeName_;
    std::string decoded_;
};
