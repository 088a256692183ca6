const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));

uniform mat4 view_matrix;
uniform mat4 world_matrix;

out vec2 f_world_pos;

void main()
{
	vec4 corner = vec4(corners[gl_VertexID % 6], 0.0, 1.0);
	f_world_pos = (world_matrix * corner).xy;
	gl_Position = view_matrix * corner;
}
