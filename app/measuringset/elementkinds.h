#pragma once
// The element kinds the measuring set holds, one row each: the type name the element answers and
// the project file stores, the image result that creates it, the working instance that creates
// it, and the text its tree label shows. The image results, the project file and the type texts
// all read this one table, so a new kind is one new row.

#include <memory>
#include <span>
#include <string>

class TElement;
class TGeometricSet;
class TImageElement;

struct TElementKind {
    // TElement::GetName of the kind, and the word that begins its entry in the project file.
    const char* TypeName;
    // TImageElement::GetName of the image result that creates it; null for a kind no image
    // result creates.
    const char* ImageName;
    // The set's working instance of the kind; its Create makes the new elements.
    const TElement& (*Work)(const TGeometricSet& set);
    // A new element of the kind from an image result in machine millimetres; false, with nothing
    // created, for a record of another class or with a value the element refuses. Null where
    // ImageName is.
    bool (*FromImage)(TGeometricSet& set, const TImageElement& record, std::unique_ptr<TElement>& element);
    // The message text of the tree label, or -1 for FixedText, the same in every language.
    int TypeText;
    const char* FixedText;
};

// Every kind, in the order the project file's reader tests the type names.
std::span<const TElementKind> ElementKinds();
// The kind of a type name or of an image result's name; null for a name no kind has.
const TElementKind* KindOfType(const std::string& typeName);
const TElementKind* KindOfImage(const std::string& imageName);
