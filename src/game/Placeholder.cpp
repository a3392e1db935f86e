namespace Vesk {
int GameLibraryMarker() { return 0; }
}  // namespace Vesk
