#pragma once
// Triangle meshes for the low-poly look: every triangle has its own three vertices with the
// face normal (flat shading). Primitives follow the usual engine sizes so templates can be
// built from them: Box 1 m cube, Sphere 1 m diameter, Capsule 2 m tall and 1 m wide,
// Cylinder 2 m tall and 1 m wide, Cone 1 m tall with a 0.5 m base radius, Plane 10 x 10 m
// facing +Y, Quad 1 x 1 m facing -Z (toward a camera looking along +Z). All are centred on
// their origin except the Cone, whose base is at y = 0.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct MeshVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
  uint32_t color = 0xFFFFFFFFu;  // RGBA8, R in the lowest byte; multiplies the material colour
};

class Mesh;
using MeshPtr = std::shared_ptr<const Mesh>;

class Mesh {
 public:
  std::string name;
  std::vector<MeshVertex> vertices;  // a triangle list, three vertices per triangle
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};

  size_t triangleCount() const { return vertices.size() / 3; }
  glm::vec3 boundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }
  float boundsRadius() const { return glm::length(boundsMax - boundsMin) * 0.5f; }

  // Appends one triangle with its face normal, turned so the normal points along outwardHint
  // (any vector on the outer side; zero keeps the given order).
  void AddTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outwardHint = glm::vec3(0.0f),
                   glm::vec2 uva = {0, 0}, glm::vec2 uvb = {1, 0}, glm::vec2 uvc = {0, 1});
  void AddQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outwardHint);
  void SetColor(const glm::vec4& color);  // every vertex
  void RecalculateBounds();

  // Shared, cached primitives (never modify them; copy with Clone first).
  static MeshPtr Box();
  static MeshPtr Sphere();
  static MeshPtr Capsule();
  static MeshPtr Cylinder();
  static MeshPtr Cone();
  static MeshPtr Plane();
  static MeshPtr Quad();

  // Built on demand with explicit detail.
  static std::shared_ptr<Mesh> CreateBox(glm::vec3 size);
  static std::shared_ptr<Mesh> CreateSphere(float radius, int segments, int rings);
  static std::shared_ptr<Mesh> CreateIcosphere(float radius, int subdivisions, float jitter = 0.0f,
                                               uint32_t seed = 1);  // jitter > 0: a rock
  static std::shared_ptr<Mesh> CreateCapsule(float radius, float height, int segments);
  static std::shared_ptr<Mesh> CreateCylinder(float radiusBottom, float radiusTop, float height, int segments);
  static std::shared_ptr<Mesh> CreateCone(float radius, float height, int segments);
  static std::shared_ptr<Mesh> CreatePlane(float width, float depth, int cellsX, int cellsZ);
  static std::shared_ptr<Mesh> CreateTorus(float radius, float tube, int segments, int sides);

  // Composed meshes: parts placed by a matrix and tinted (for trees, rocks, props).
  struct Part {
    MeshPtr mesh;
    glm::mat4 transform{1.0f};
    glm::vec4 color{1.0f};
  };
  static std::shared_ptr<Mesh> Combine(const std::vector<Part>& parts, std::string name = "Combined");
  static std::shared_ptr<Mesh> CreateTree(float height, glm::vec4 trunk, glm::vec4 leaves);
  static std::shared_ptr<Mesh> CreateArrowShape(float length);

  std::shared_ptr<Mesh> Clone() const { return std::make_shared<Mesh>(*this); }
};

uint32_t PackRgba8(const glm::vec4& c);  // 0..1 RGBA -> RGBA8, R lowest
glm::vec4 UnpackRgba8(uint32_t c);

}  // namespace engine
