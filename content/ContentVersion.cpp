// Placeholder so that the content library has a translation unit before the templates land.
namespace content {
int ContentRevision() { return 1; }
}  // namespace content
