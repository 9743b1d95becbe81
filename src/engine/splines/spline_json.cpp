/*
 * Converts between JSON text and spline objects. Reading goes from file to text to parsed
 * document, then through small readers for splines, knots and number arrays, which are handed the
 * JSON path of their value. A reader that meets a bad value throws a private error carrying that
 * path; the text reader catches it, drops what it had gathered and turns it into the result's
 * message. Writing builds the same tree and prints it.
 */
#include "engine/splines/spline_json.hpp"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/json_text.hpp"
#include "engine/core/load_limits.hpp"

namespace engine {

namespace {

using nlohmann::json;

// Thrown by the readers below and caught in ReadSplines, so callers see a failed result and not an
// exception of this type.
struct ReadError {
    std::string path;
    std::string problem;
};

float ToFloat(const json& v, const std::string& path) {
    double d = v.get<double>();
    // The check is made on the double, because converting a double beyond float's range is
    // undefined behaviour. A value such as 1e39 is therefore an error and not infinity.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw ReadError{path, "number out of range"};
    return static_cast<float>(d);
}

// An array of exactly `count` numbers.
void ReadNumbers(const json& v, const std::string& path, float* out, int count, const char* expected) {
    // out must have room for count floats; checking the size first keeps the loop from writing
    // past it.
    if (!v.is_array() || static_cast<int>(v.size()) != count) throw ReadError{path, expected};
    int i = 0;
    for (const json& e : v) {
        if (!e.is_number()) throw ReadError{path, expected};
        out[i++] = ToFloat(e, path);
    }
}

Vector3 ReadVector3(const json& v, const std::string& path) {
    float f[3];
    ReadNumbers(v, path, f, 3, "expected 3 numbers");
    return {f[0], f[1], f[2]};
}

Quaternion ReadRotation(const json& v, const std::string& path) {
    // The element count picks the meaning: 3 numbers are Euler angles, anything else has to pass
    // as a quaternion of 4, whose message names both forms.
    if (v.is_array() && v.size() == 3) {
        Vector3 e = ReadVector3(v, path);
        return Quaternion::Euler(e);
    }
    float f[4];
    ReadNumbers(v, path, f, 4, "expected a quaternion [x, y, z, w] or 3 Euler angles");
    Quaternion q(f[0], f[1], f[2], f[3]);
    float norm = q.Norm();
    // Rejecting tiny norms first keeps the normalisation below from dividing by nearly zero. [0,
    // 0, 0, 2] has norm 2 and becomes [0, 0, 0, 1].
    if (norm < 1e-6f) throw ReadError{path, "rotation must not be a zero quaternion"};
    // Rotations written by WriteSplines are unit already; keep them bit for bit.
    return std::fabs(norm - 1.0f) < 1e-6f ? q : q.Normalized();
}

BezierKnot ReadKnot(const json& v, const std::string& path) {
    if (!v.is_object()) throw ReadError{path, "expected an object"};
    BezierKnot k;
    if (v.contains("position")) k.position = ReadVector3(v.at("position"), path + ".position");
    if (v.contains("tangentIn")) k.tangentIn = ReadVector3(v.at("tangentIn"), path + ".tangentIn");
    if (v.contains("tangentOut")) k.tangentOut = ReadVector3(v.at("tangentOut"), path + ".tangentOut");
    if (v.contains("rotation")) k.rotation = ReadRotation(v.at("rotation"), path + ".rotation");
    return k;
}

Spline ReadSpline(const json& v, const std::string& path) {
    if (!v.is_object()) throw ReadError{path, "expected an object"};
    bool closed = false;
    if (v.contains("closed")) {
        const json& c = v.at("closed");
        if (!c.is_boolean()) throw ReadError{path + ".closed", "expected true or false"};
        closed = c.get<bool>();
    }
    std::vector<BezierKnot> knots;
    if (v.contains("knots")) {
        const json& list = v.at("knots");
        if (!list.is_array()) throw ReadError{path + ".knots", "expected an array"};
        size_t i = 0;
        // The index grows as each path is built, so the third knot of the first spline reports as
        // splines[0].knots[2].
        for (const json& k : list) knots.push_back(ReadKnot(k, path + ".knots[" + std::to_string(i++) + "]"));
    }
    return Spline(std::move(knots), closed);
}

json Numbers(std::initializer_list<float> values) {
    json a = json::array();
    for (float f : values) a.push_back(f);
    return a;
}

}  // namespace

SplineReadResult ReadSplines(const std::string& jsonText, const std::string& source) {
    SplineReadResult result;
    json root;
    if (!ParseJsonText(jsonText, source, LoadLimits{}.jsonDepth, root, result.error)) return result;
    try {
        if (!root.is_object()) throw ReadError{"(root)", "expected an object"};
        if (root.contains("splines")) {
            const json& list = root.at("splines");
            if (!list.is_array()) throw ReadError{"splines", "expected an array"};
            size_t i = 0;
            for (const json& s : list) result.splines.push_back(ReadSpline(s, "splines[" + std::to_string(i++) + "]"));
        }
    } catch (const ReadError& e) {
        // Splines read before the bad one are already in the list; clearing it keeps a failed
        // result empty.
        result.splines.clear();
        result.error = source + ": " + e.path + ": " + e.problem;
        return result;
    }
    result.ok = true;
    return result;
}

SplineReadResult ReadSplinesFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SplineReadResult r;
        r.error = path + ": cannot open file";
        return r;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ReadSplines(text.str(), path);
}

std::string WriteSplines(std::span<const Spline> splines) {
    json list = json::array();
    for (const Spline& s : splines) {
        json knots = json::array();
        for (const BezierKnot& k : s.Knots()) {
            // Each inner pair starts with a string, so nlohmann's initializer list rule makes this
            // an object and not an array of arrays.
            knots.push_back({{"position", Numbers({k.position.x, k.position.y, k.position.z})},
                             {"tangentIn", Numbers({k.tangentIn.x, k.tangentIn.y, k.tangentIn.z})},
                             {"tangentOut", Numbers({k.tangentOut.x, k.tangentOut.y, k.tangentOut.z})},
                             {"rotation", Numbers({k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w})}});
        }
        list.push_back({{"closed", s.Closed()}, {"knots", std::move(knots)}});
    }
    return json{{"splines", std::move(list)}}.dump(2);
}

}  // namespace engine
