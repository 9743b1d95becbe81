/*
 * Writes a mesh as OBJ text to a temporary file and then renames it over the target, so the target
 * changes only once the whole text is out. Texture coordinates and normals are written only when
 * there is one per vertex, which lets a face use one number for all three.
 */
#include "engine/render/mesh_obj.hpp"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "engine/render/mesh.hpp"

namespace engine {

bool WriteMeshObj(const Mesh& mesh, const std::filesystem::path& file, std::string& error) {
    std::filesystem::path temp = file;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = file.string() + ": cannot write file";
            return false;
        }
        const std::size_t n = mesh.vertices().size();
        const bool uv = mesh.uv().size() == n && n > 0;
        const bool normals = mesh.normals().size() == n && n > 0;
        char line[160];
        out << "# " << (mesh.name.empty() ? "mesh" : mesh.name) << "\n";
        for (const Vector3& v : mesh.vertices()) {
            // Nine significant digits are enough to read back the same float.
            std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", v.x, v.y, v.z);
            out << line;
        }
        if (uv)
            for (const Vector2& t : mesh.uv()) {
                std::snprintf(line, sizeof line, "vt %.9g %.9g\n", t.x, t.y);
                out << line;
            }
        if (normals)
            for (const Vector3& v : mesh.normals()) {
                std::snprintf(line, sizeof line, "vn %.9g %.9g %.9g\n", v.x, v.y, v.z);
                out << line;
            }
        const auto& tri = mesh.triangles();
        for (std::size_t t = 0; t + 2 < tri.size(); t += 3) {
            out << 'f';
            for (int k = 0; k < 3; ++k) {
                // OBJ counts from 1, so vertex 0 is written as 1: "1/1/1" with both attributes,
                // "1/1" with uv only, "1//1" with normals only.
                const int i = tri[t + k] + 1;
                out << ' ' << i;
                if (uv || normals) out << '/' << (uv ? std::to_string(i) : std::string());
                if (normals) out << '/' << i;
            }
            out << '\n';
        }
        // Buffered text may fail only on its way to the disk, so it is pushed out before the
        // stream is tested.
        out.flush();
        if (!out) {
            error = file.string() + ": write failed";
            // Closed first, since Windows does not delete a file that is still open.
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = file.string() + ": cannot replace file (" + ec.message() + ")";
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine
