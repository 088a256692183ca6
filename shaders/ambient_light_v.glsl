const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));

out vec2 f_tex_coord;

void main()
{
	vec2 corner = corners[gl_VertexID % 6];
	f_tex_coord = corner * 0.5 + 0.5;
	gl_Position = vec4(corner, 0.0, 1.0);
}
