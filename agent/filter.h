// Which classes the agent tracks, and the class names it compares.
#pragma once

#include <string>

namespace usetrack {

// A class is tracked when its name contains the include string and, if an
// exclude string is set, does not contain it.  An empty include string
// matches every class; an empty exclude string is the same as none.
class ClassFilter {
public:
    ClassFilter() = default;
    ClassFilter(std::string include, std::string exclude)
        : include_(std::move(include)), exclude_(std::move(exclude)) {}

    bool tracks(const char *class_name) const;

private:
    std::string include_;
    std::string exclude_;
};

// The internal class name ("java/lang/String") from a JVMTI class
// signature ("Ljava/lang/String;").  Signatures of other shapes (arrays,
// primitives) come back unchanged.
std::string class_name_from_signature(const char *signature);

}  // namespace usetrack
