// The executable that builds the tests' shared precompiled header (tests/CMakeLists.txt); it does nothing.
int main()
{
    return 0;
}
