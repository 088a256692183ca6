layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;

uniform vec2 light_pos;
uniform float offset;

// The shadow of a wall: from the wall, moved a little away from the light,
// out to far beyond the level.
void main()
{
	vec2 a = gl_in[0].gl_Position.xy;
	vec2 b = gl_in[1].gl_Position.xy;
	vec2 da = normalize(a - light_pos);
	vec2 db = normalize(b - light_pos);
	vec2 near_a = a + da * offset;
	vec2 near_b = b + db * offset;
	gl_Position = vec4(near_a, 0.0, 1.0);
	EmitVertex();
	gl_Position = vec4(near_b, 0.0, 1.0);
	EmitVertex();
	gl_Position = vec4(a + da * 8.0, 0.0, 1.0);
	EmitVertex();
	gl_Position = vec4(b + db * 8.0, 0.0, 1.0);
	EmitVertex();
	EndPrimitive();
}
