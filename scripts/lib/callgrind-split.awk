# Splits one thread's callgrind dump into what the driver did and what the rest did, by the
# calls that cross from the rest into the driver: each such call's inclusive cost is the
# driver's. The driver is Mesa (libGL*, libglapi, the DRI driver, LLVM and the code llvmpipe
# compiles, which has no object), Xlib and xcb. Calls to PhysicsSystem::step are counted apart.
# Prints "TOTAL DRIVER PHYSICS" (instructions).
function named(spec, table,   id, name) {
    # "(N) name" defines N, "(N)" refers to it, anything else is a plain name.
    if (!match(spec, /^\([0-9]+\)/))
        return spec
    id = substr(spec, 2, RLENGTH - 2)
    name = substr(spec, RLENGTH + 2)
    if (name != "")
        table[id] = name
    return table[id]
}
function isDriver(o) {
    return o ~ /(\/dri\/|libGL|libOpenGL|libglapi|libgallium|libLLVM|libX11|libxcb|libXext|libXxf86vm|libdrm)/ || o == "???"
}
/^summary:/ { total = $2; next }
/^ob=/ { ob = named(substr($0, 4), objects); next }
/^fn=/ { named(substr($0, 4), functions); cob = ""; next }
/^cob=/ { cob = named(substr($0, 5), objects); next }
/^cfn=/ { cfn = named(substr($0, 5), functions); next }
/^calls=/ { call = 1; next }
/^[0-9+*-]/ {
    if (call && !isDriver(ob)) {
        if (isDriver(cob != "" ? cob : ob))
            driver += $NF
        else if (cfn ~ /^PhysicsSystem::step\(/)
            physics += $NF
    }
    call = 0
    cob = ""
    next
}
END { printf "%d %d %d\n", total, driver, physics }
