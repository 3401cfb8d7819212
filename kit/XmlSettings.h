#pragma once
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
class XMLNode;
}  // namespace tinyxml2

namespace kit {

/// A small XML settings document over TinyXML-2: elements at the current level are
/// added, entered and left by name, and leaf elements hold a text value. The
/// top level may hold several elements (no enclosing root).
class XmlSettings {
public:
    XmlSettings();
    ~XmlSettings();
    XmlSettings(const XmlSettings&) = delete;
    XmlSettings& operator=(const XmlSettings&) = delete;

    void clear();
    /// Loads a file (relative to the data folder); false leaves the document empty.
    bool load(const std::string& fileName);
    /// Saves to a temporary file beside the target and renames it over the target,
    /// so a failed save never leaves a partial file; false when it failed.
    bool save(const std::string& fileName) const;
    std::string toString() const;

    /// Appends an element at the current level; returns its index among the
    /// elements of that name there.
    int addTag(const std::string& name);
    /// Enters the which-th element of that name at the current level.
    bool pushTag(const std::string& name, int which = 0);
    /// Leaves the element last entered; at the top level it does nothing.
    void popTag();
    int getNumTags(const std::string& name) const;
    int getPushLevel() const { return static_cast<int>(stack_.size()); }

    /// Sets the text of the first element of that name at the current level,
    /// adding the element when there is none.
    void setValue(const std::string& name, int value);
    void setValue(const std::string& name, double value);  ///< fixed, 9 decimals
    void setValue(const std::string& name, const std::string& value);

    /// Reads the text of the first element of that name at the current level;
    /// the default when it is missing or does not parse.
    int getValue(const std::string& name, int defaultValue) const;
    double getValue(const std::string& name, double defaultValue) const;
    std::string getValue(const std::string& name, const std::string& defaultValue) const;

private:
    tinyxml2::XMLNode* current() const;
    tinyxml2::XMLElement* child(const std::string& name, int which) const;
    tinyxml2::XMLElement* ensureChild(const std::string& name);

    std::unique_ptr<tinyxml2::XMLDocument> doc_;
    std::vector<tinyxml2::XMLElement*> stack_;

    /// The element child() found last (first ones are found at once and not
    /// kept), so that reading the elements of one name in turn (0, 1, 2, ...)
    /// goes on from there instead of counting from the first each time, which
    /// made reading a large settings file take minutes.
    struct LastFound {
        const tinyxml2::XMLNode* parent = nullptr;
        std::string name;
        int which = -1;
        tinyxml2::XMLElement* element = nullptr;
    };
    mutable LastFound lastFound_;
};

}  // namespace kit
