/*
 * Edits and reads a tree of XML elements through a cursor. A stack of entered elements marks the
 * current level, the document itself standing for the top; setters and getters look for children
 * only there, so pushes and pops need to be balanced. Lookups by index share a remembered position
 * that makes walking through siblings of one name cheap. Clearing or loading drops the tree
 * together with the stack and that position.
 */
#include "kit/XmlSettings.h"

#include <tinyxml2.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/DataPath.h"

namespace kit {

XmlSettings::XmlSettings() : doc_(std::make_unique<tinyxml2::XMLDocument>()) {}
// Defined here because the header only forward-declares XMLDocument, and unique_ptr needs the
// complete type to delete it.
XmlSettings::~XmlSettings() = default;

void XmlSettings::clear() {
    // Clear() frees the nodes, so the pointers in stack_ and lastFound_ must go with them.
    doc_->Clear();
    stack_.clear();
    lastFound_ = LastFound{};
}

bool XmlSettings::load(const std::string& fileName) {
    clear();
    if (doc_->LoadFile(dataPath(fileName).c_str()) != tinyxml2::XML_SUCCESS) {
        clear();
        return false;
    }
    return true;
}

bool XmlSettings::save(const std::string& fileName) const {
    const std::string target = dataPath(fileName);
    // Beside the target the rename stays within one directory; the process id keeps two saving
    // processes apart.
    const std::string temporary = target + ".tmp" + std::to_string(::getpid());
    if (doc_->SaveFile(temporary.c_str()) != tinyxml2::XML_SUCCESS) {
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string XmlSettings::toString() const {
    tinyxml2::XMLPrinter printer;
    doc_->Print(&printer);
    return printer.CStr();
}

tinyxml2::XMLNode* XmlSettings::current() const {
    if (stack_.empty()) return doc_.get();
    return stack_.back();
}

tinyxml2::XMLElement* XmlSettings::child(const std::string& name, int which) const {
    if (which < 0) return nullptr;
    // Elements are only ever appended (or all cleared), so one found earlier
    // keeps its place among the elements of its name.
    tinyxml2::XMLElement* e = nullptr;
    int at = 0;
    // The remembered element serves only for the same parent and name and an index not before it:
    // asking for 5 after 4 takes one step.
    if (lastFound_.parent == current() && lastFound_.which <= which && lastFound_.name == name) {
        e = lastFound_.element;
        at = lastFound_.which;
    } else {
        e = current()->FirstChildElement(name.c_str());
    }
    for (; e && at < which; ++at) e = e->NextSiblingElement(name.c_str());
    // Index 0 is not stored, so reading single values between two indexed lookups leaves the
    // remembered place intact.
    if (e && which > 0) lastFound_ = LastFound{current(), name, which, e};
    return e;
}

tinyxml2::XMLElement* XmlSettings::ensureChild(const std::string& name) {
    tinyxml2::XMLElement* e = child(name, 0);
    if (!e) e = current()->InsertEndChild(doc_->NewElement(name.c_str()))->ToElement();
    return e;
}

int XmlSettings::addTag(const std::string& name) {
    current()->InsertEndChild(doc_->NewElement(name.c_str()));
    // The new element is the last of its name, so with three present it has index 2.
    return getNumTags(name) - 1;
}

bool XmlSettings::pushTag(const std::string& name, int which) {
    tinyxml2::XMLElement* e = child(name, which);
    if (!e) return false;
    stack_.push_back(e);
    return true;
}

void XmlSettings::popTag() {
    if (!stack_.empty()) stack_.pop_back();
}

int XmlSettings::getNumTags(const std::string& name) const {
    int count = 0;
    for (auto* e = current()->FirstChildElement(name.c_str()); e;
         e = e->NextSiblingElement(name.c_str()))
        ++count;
    return count;
}

void XmlSettings::setValue(const std::string& name, int value) {
    ensureChild(name)->SetText(value);
}

void XmlSettings::setValue(const std::string& name, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9f", value);
    ensureChild(name)->SetText(text);
}

void XmlSettings::setValue(const std::string& name, const std::string& value) {
    ensureChild(name)->SetText(value.c_str());
}

int XmlSettings::getValue(const std::string& name, int defaultValue) const {
    const tinyxml2::XMLElement* e = child(name, 0);
    int value = defaultValue;
    if (!e || e->QueryIntText(&value) != tinyxml2::XML_SUCCESS) return defaultValue;
    return value;
}

double XmlSettings::getValue(const std::string& name, double defaultValue) const {
    const tinyxml2::XMLElement* e = child(name, 0);
    double value = defaultValue;
    if (!e || e->QueryDoubleText(&value) != tinyxml2::XML_SUCCESS) return defaultValue;
    return value;
}

std::string XmlSettings::getValue(const std::string& name, const std::string& defaultValue) const {
    const tinyxml2::XMLElement* e = child(name, 0);
    if (!e) return defaultValue;
    const char* text = e->GetText();
    // An element without text gives an empty string; the default is for a missing element only.
    return text ? text : "";
}

}  // namespace kit
